/*
 * Sets the wait cursor only when the default session starts on the GUI thread, and queues the
 * normal cursor's return.
 */
#include "app/busy_cursor.h"

#include "db/session.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

void ShowBusyCursorWhileStarting(TSession &session)
{
    // Only the default session starts the engine.
    if (!session.IsDefault())
        return;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Cursor calls belong to the GUI thread; other threads and applications without a GUI are
    // skipped.
    if (!app || QThread::currentThread() != app->thread())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer::singleShot(0, app, [] { QGuiApplication::restoreOverrideCursor(); });
}
