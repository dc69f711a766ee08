// How the run meets whoever runs it: the window's way (the operator's own
// calls) and the unattended operator in front of the window, on a recording
// operator; and the run log that tells its place through either.
#include "app/run_log.h"
#include "app/unattended.h"
#include "driver_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace drivertest;
using Button = UpdateOperator::Button;
using Input = UpdateOperator::Input;

namespace {

struct Heard {
    QStringList timeline; // what reached the window
    QString standardError;
    bool waited = false; // the notice's beforeWaiting ran
};

// Makes one call on the operator the mode puts in front of a recording window.
Heard Call(RunMode mode, const std::function<void(UpdateOperator &, bool &waited)> &call)
{
    RecordingOperator window;
    UnattendedOperator unattended(window);
    UpdateOperator &op =
        mode == RunMode::Unattended ? static_cast<UpdateOperator &>(unattended) : window;
    Heard heard;
    testing::internal::CaptureStderr();
    call(op, heard.waited);
    heard.standardError = QString::fromUtf8(testing::internal::GetCapturedStderr());
    heard.timeline = window.timeline;
    return heard;
}

const QString kPlace = QStringLiteral("/var/log/velmora/KVTMG2022.log");

TEST(RunOperator, EachModeTellsWhatTheRunHasToSayInItsOwnWay)
{
    struct Case {
        const char *what;
        std::function<void(UpdateOperator &, bool &)> call;
        QStringList window;      // the window's way
        bool windowWaits;        // the window ran beforeWaiting
        QStringList unattended;  // what reaches the window unattended
        QString unattendedError; // and standard error then
    };
    const QStringList notice{QStringLiteral("Hotovo")};
    const Case cases[] = {
        // The run's notices wait for somebody only in the window.
        {"a run notice",
         [&](UpdateOperator &op, bool &waited) {
             op.showRunNotice(NoticeUpdateFinished, notice, [&] { waited = true; });
         },
         {QStringLiteral("notice 3")},
         true,
         {},
         {}},
        {"a bare notice",
         [&](UpdateOperator &op, bool &) { op.showNotice(NoticeConnectFailed, notice); },
         {QStringLiteral("notice 4")},
         false,
         {},
         {}},
        // What stops the run: a box in the window, its own line unattended.
        {"something to read",
         [](UpdateOperator &op, bool &) {
             op.tell(QStringLiteral("Záloha se nepodařila."),
                     QStringLiteral("Velmora DA Ruvaruvi 2022: Záloha se nepodařila."));
         },
         {QStringLiteral("message Záloha se nepodařila.")},
         false,
         {},
         QStringLiteral("Velmora DA Ruvaruvi 2022: Záloha se nepodařila.\n")},
        // The window has its status label for these and drops the line.
        {"a report",
         [](UpdateOperator &op, bool &) { op.report(QStringLiteral("čeká na řádek")); },
         {},
         false,
         {},
         QStringLiteral("čeká na řádek\n")},
        {"the log's place",
         [](UpdateOperator &op, bool &) { op.showLogPlace(kPlace); },
         {QStringLiteral("status Protokol: ") + kPlace,
          QStringLiteral("hint Protokol běhu se zapisuje do ") + kPlace},
         false,
         {},
         QStringLiteral("Velmora DA Ruvaruvi 2022: protokol běhu se zapisuje do ") + kPlace +
             u'\n'},
        // What the window keeps reaches it in both modes, and nothing else.
        {"the window's own state",
         [](UpdateOperator &op, bool &) {
             op.focusInput(Input::FeePrice);
             op.setProgressMaximum(8);
             op.setProgressPosition(3);
             op.setIndicatorActive(true);
             op.setButtonEnabled(Button::Close, false);
             op.setButtonCaptionColor(Button::Run, clRed);
             op.setStatusText(QStringLiteral("Database connect OK"));
             op.setStatusHint(QStringLiteral("tip"));
             op.showPlainMessage(QStringLiteral("Zadejte cenu."));
             op.processEvents();
         },
         {QStringLiteral("focus FeePrice"), QStringLiteral("maximum 8"),
          QStringLiteral("progress 3"), QStringLiteral("indicator 1"),
          QStringLiteral("enable Close 0"), QStringLiteral("caption Run 0000ff"),
          QStringLiteral("status Database connect OK"), QStringLiteral("hint tip"),
          QStringLiteral("message Zadejte cenu."), QStringLiteral("pump")},
         false,
         {QStringLiteral("focus FeePrice"), QStringLiteral("maximum 8"),
          QStringLiteral("progress 3"), QStringLiteral("indicator 1"),
          QStringLiteral("enable Close 0"), QStringLiteral("caption Run 0000ff"),
          QStringLiteral("status Database connect OK"), QStringLiteral("hint tip"),
          QStringLiteral("message Zadejte cenu."), QStringLiteral("pump")},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Heard window = Call(RunMode::Window, c.call);
        EXPECT_EQ(window.timeline, c.window);
        EXPECT_EQ(window.waited, c.windowWaits);
        EXPECT_EQ(window.standardError, QString());
        const Heard unattended = Call(RunMode::Unattended, c.call);
        EXPECT_EQ(unattended.timeline, c.unattended);
        EXPECT_FALSE(unattended.waited);
        EXPECT_EQ(unattended.standardError, c.unattendedError);
    }
}

TEST(RunOperator, UnattendedReportsReachTheTerminalWithoutItsControlCharacters)
{
    // A holder's process name or a server's text may carry escape sequences.
    const Heard heard = Call(RunMode::Unattended, [](UpdateOperator &op, bool &) {
        op.report(QStringLiteral("proces \x1b]0;owned\x07x\r\nza"));
    });
    EXPECT_FALSE(heard.standardError.contains(u'\x1b'));
    EXPECT_FALSE(heard.standardError.contains(u'\x07'));
    EXPECT_TRUE(heard.standardError.startsWith(QStringLiteral("proces ")));
    EXPECT_TRUE(heard.standardError.endsWith(QStringLiteral("za\n")));
}

TEST(RunOperator, InputsAreReadThroughTheUnattendedOperatorAsTyped)
{
    RecordingOperator window;
    window.number = QStringLiteral(" 801 ");
    window.price = QStringLiteral("50,5");
    UnattendedOperator unattended(window);
    EXPECT_EQ(unattended.inputText(Input::FeeServiceNumber), QStringLiteral(" 801 "));
    EXPECT_EQ(unattended.inputText(Input::FeePrice), QStringLiteral("50,5"));
}

// A log away from the program says where it is once, at its first entry, in
// the way of the mode; a path from the environment reaches nobody raw.
TEST(RunLogPlace, IsToldOnceAtTheFirstEntryInTheModesWay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("a\x1b[2Jb.log"));
    const QString shown = QDir(dir.path()).filePath(QStringLiteral("a\uFFFD[2Jb.log"));
    for (const RunMode mode : {RunMode::Window, RunMode::Unattended}) {
        SCOPED_TRACE(mode == RunMode::Window ? "window" : "unattended");
        QFile::remove(path);
        const Heard heard = Call(mode, [&](UpdateOperator &op, bool &) {
            RunLog log(op);
            log.setChoice({path, {}, {}});
            log.setClock([] { return QDateTime(QDate(2022, 1, 5), QTime(10, 0)); });
            EXPECT_TRUE(log.write(QStringLiteral("KROK 1         | ")));
            EXPECT_TRUE(log.write(QStringLiteral("KROK 2         | ")));
            EXPECT_EQ(log.path(), path);
        });
        if (mode == RunMode::Window) {
            EXPECT_EQ(heard.timeline,
                      QStringList({QStringLiteral("status Protokol: ") + shown,
                                   QStringLiteral("hint Protokol běhu se zapisuje do ") + shown}));
            EXPECT_EQ(heard.standardError, QString());
        } else {
            EXPECT_TRUE(heard.timeline.isEmpty());
            EXPECT_EQ(heard.standardError,
                      QStringLiteral("Velmora DA Ruvaruvi 2022: protokol běhu se zapisuje do ") +
                          shown + u'\n');
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList messages;
        for (const auto &entry : ParseLog(QString::fromLatin1(file.readAll())))
            messages << entry.second;
        EXPECT_EQ(messages, QStringList({QStringLiteral("KROK 1         | "),
                                         QStringLiteral("KROK 2         | ")}));
    }
}

} // namespace
