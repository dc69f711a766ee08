#include "app/busy_cursor.h"
#include "db/errors.h"
#include "db/session.h"
#include "tests/support/firebird/firebird_fixture.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <optional>
#include <gtest/gtest.h>

namespace {

// The cursor shape on top of the application's stack, or none.
std::optional<Qt::CursorShape> OverrideShape()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    if (!cursor)
        return std::nullopt;
    return cursor->shape();
}

} // namespace

// The engine's start, whether it succeeds or fails, shows the busy cursor, and
// the cursor's normal shape is back once the event loop has run.
TEST(BusyCursor, ShowsWhileTheEngineStartsAndNeverOutlivesTheStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("dbengine.ini"));
    struct Case {
        QString library;
        bool starts;
    } cases[] = {
        {QStringLiteral("libfbclient.so.2"), true},
        {QStringLiteral("libvelmora-no-such-client.so.2"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.library.toStdString());
        Session().Close();
        ASSERT_TRUE(fbtest::writeEngineConfig(ini, {}, c.library));
        fbtest::ScopedEngineConfig config(ini);
        Session().OnStartup = ShowBusyCursorWhileStarting;
        try {
            Session().Open();
        } catch (const EDBEngineError &) {
        }
        EXPECT_EQ(Session().Active(), c.starts);
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
        QCoreApplication::processEvents();
        EXPECT_EQ(OverrideShape(), std::nullopt);
        Session().OnStartup = nullptr;
        Session().Close();
    }
}

// Off the GUI thread, and for a session that starts no engine, the cursor is
// left alone.
TEST(BusyCursor, LeavesTheCursorAloneOffTheGuiThreadAndForOtherSessions)
{
    TSession other(QStringLiteral("BusyCursorOther"));
    ShowBusyCursorWhileStarting(other);
    EXPECT_EQ(OverrideShape(), std::nullopt);

    QThread *worker = QThread::create([] { ShowBusyCursorWhileStarting(Session()); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(OverrideShape(), std::nullopt);
}
