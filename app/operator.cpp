/*
 * Provides the window's defaults for UpdateOperator's overridable calls: a run notice runs its
 * hook, then shows the dialog; a message gets a box; report lines are dropped; and the log path
 * goes on the status label.
 */
#include "app/operator.h"

void UpdateOperator::showRunNotice(NoticeKind kind, const QStringList &lines,
                                   const std::function<void()> &beforeWaiting)
{
    if (beforeWaiting)
        beforeWaiting();
    showNotice(kind, lines);
}

void UpdateOperator::tell(const QString &message, const QString &)
{
    showPlainMessage(message);
}

void UpdateOperator::report(const QString &) {}

void UpdateOperator::showLogPlace(const QString &path)
{
    setStatusText(QStringLiteral("Protokol: ") + path);
    setStatusHint(QStringLiteral("Protokol běhu se zapisuje do ") + path);
}
