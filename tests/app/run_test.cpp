// The update run driven from the window the way an operator drives it: real
// clicks on the real controls, the notices and message boxes answered as
// they appear, on a demo hotel database.
#include "app/d08_info.h"
#include "app/loglabels.h"
#include "app/notices.h"
#include "tests/app/window_fixture.h"
#include "ui/controls/advprogress.h"
#include "ui/controls/circularprogress.h"
#include "ui/controls/glowbutton.h"
#include "ui/controls/label.h"
#include "ui/controls/messageform.h"
#include "ui/html/advreflectionlabel.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace apptest;

namespace {


// The positions the progress bar was painted with, in order, without repeats.
class PaintedPositions : public QObject {
public:
    explicit PaintedPositions(TAdvProgress *bar) : m_bar(bar) { bar->installEventFilter(this); }
    QList<int> positions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint &&
            (positions.isEmpty() || positions.last() != m_bar->Position()))
            positions << m_bar->Position();
        return false;
    }

private:
    TAdvProgress *m_bar;
};

// The step markers of a log: the separator, the start and the KROK and KONEC
// entries.
QStringList Markers(const QStringList &log)
{
    QStringList out;
    for (const QString &entry : log) {
        if (entry == QString(63, u'-') || entry.startsWith(QLatin1String("SPUSTENI")) ||
            entry.startsWith(QLatin1String("KROK")) || entry.startsWith(QLatin1String("KONEC")))
            out << entry;
    }
    return out;
}

// The reservations the fee-line pass took in a run.
QStringList FeeRows(const QStringList &log)
{
    QStringList out;
    for (const QString &entry : log) {
        if (entry.startsWith(QLatin1String("SELECT SQL     | select OID from REC_MG_Nastaveni(")))
            out << entry;
    }
    return out;
}

class WindowRun : public WindowTest {};

TEST_F(WindowRun, CompleteRunClickedThrough)
{
    createWindow();
    showWindow();
    PaintedPositions painted(form->AdvProgress1);
    DialogScript script(form.get());
    // The reminder stays open a moment, so that the indicator can turn
    // behind it, and is closed with its close box; the completion with OK.
    script.then(DialogScript::pressCloseBox(), 350).then(DialogScript::clickOk());

    ClickMiddle(form->AdvGlowButton1);

    ASSERT_EQ(script.shown.size(), 2);
    const ShownDialog &reminder = script.shown[0];
    EXPECT_TRUE(reminder.notice);
    EXPECT_EQ(reminder.lines, NoticeLines(NoticeCloseApplications));
    EXPECT_FALSE(reminder.atOpen.runEnabled);
    EXPECT_FALSE(reminder.atOpen.closeEnabled);
    EXPECT_EQ(reminder.atOpen.progressMaximum, 8);
    EXPECT_EQ(reminder.atOpen.progressPosition, 0);
    EXPECT_TRUE(reminder.atOpen.indicatorVisible);
    EXPECT_TRUE(reminder.atOpen.indicatorTurning);
    EXPECT_NE(reminder.atClose.indicatorHead, reminder.atOpen.indicatorHead);
    // "Konec" had the focus; disabled, it leaves it to the window, not to a
    // field whose text the next key would replace.
    EXPECT_EQ(reminder.atOpen.focus, form->objectName());

    const ShownDialog &completion = script.shown[1];
    EXPECT_TRUE(completion.notice);
    EXPECT_EQ(completion.lines, NoticeLines(NoticeUpdateFinished));
    EXPECT_EQ(completion.atOpen.progressPosition, 8);
    EXPECT_FALSE(completion.atOpen.indicatorVisible);
    EXPECT_FALSE(completion.atOpen.indicatorTurning);
    // The buttons come back only after the completion notice.
    EXPECT_FALSE(completion.atOpen.runEnabled);
    EXPECT_FALSE(completion.atOpen.closeEnabled);
    EXPECT_EQ(completion.atOpen.runCaption, clRed);

    const WindowState after = StateOf(*form);
    EXPECT_TRUE(after.runEnabled);
    EXPECT_TRUE(after.closeEnabled);
    EXPECT_EQ(after.runCaption, clBlack);
    EXPECT_EQ(after.closeCaption, clRed);
    EXPECT_FALSE(after.indicatorVisible);
    EXPECT_FALSE(after.indicatorTurning);
    EXPECT_EQ(after.progressPosition, 8);

    // The bar was repainted at every step.
    ASSERT_GE(painted.positions.size(), 8);
    EXPECT_EQ(painted.positions.mid(painted.positions.size() - 8),
              QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));

    const QStringList log = lastRun();
    EXPECT_EQ(Markers(log),
              QStringList({QString(63, u'-'), "SPUSTENI AKT.  | ", "KROK 1         | ",
                           "KROK 1b        | ", "KROK 2         | ", "KROK 2b        | ",
                           "KROK 2x         | zmena CISSLUZ", "KROK 3         | ",
                           "KROK 3b        | ", "KROK 4         | ", "KROK 4b         | ",
                           "KROK 5         | ", "KROK 5b        | ", "KROK 6         | ",
                           "KROK 7         | ", "KROK 8         | ", "KONEC          | "}));
    EXPECT_FALSE(log.contains(loglabel::Row + QStringLiteral("Automaticky mod")));
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("ENGINE ERROR")));
    EXPECT_FALSE(FeeRows(log).isEmpty());

    drivertest::DbProbe db;
    EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = -801"), "0");
    EXPECT_EQ(db.value("select VybSluz from REC_MM_REZERVACE where CisloRezervace = 6"),
              QStringLiteral("á"));
}

TEST_F(WindowRun, ValidationFailureLeavesKonecDisabledAndTheIndicatorTurning)
{
    struct Case {
        const char *title;
        const char *number;
        const char *price;
        const char *message;
        const char *logEntry;
        const char *focus;
    };
    const Case cases[] = {
        {"no such fee service", "999", "50",
         "Nesprávně vyplněné pole \"Platné číslo služby pro položku Magistrátní poplatek\"",
         "ERROR CisloSluzby WRONG VALUE  | ", "EditCisSluz"},
        {"price above 50", "801", "51", "Nesprávně vyplněné pole \"Nastavit cenu na\"",
         "ERROR Cena WRONG VALUE  | ", "EditCena"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        form.reset();
        createWindow();
        showWindow();
        form->EditCisSluz->setText(QString::fromUtf8(c.number));
        form->EditCena->setText(QString::fromUtf8(c.price));
        DialogScript script(form.get());
        script.then(DialogScript::click(dbOK));

        ClickMiddle(form->AdvGlowButton1);

        ASSERT_EQ(script.shown.size(), 1);
        EXPECT_FALSE(script.shown[0].notice);
        EXPECT_EQ(script.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(lastRun().last(), QString::fromUtf8(c.logEntry));
        ASSERT_NE(form->focusWidget(), nullptr);
        EXPECT_EQ(form->focusWidget()->objectName(), QLatin1String(c.focus));

        const WindowState failed = StateOf(*form);
        EXPECT_TRUE(failed.runEnabled);
        EXPECT_FALSE(failed.closeEnabled);
        EXPECT_EQ(failed.runCaption, clRed);
        EXPECT_EQ(failed.progressMaximum, 8);
        EXPECT_EQ(failed.progressPosition, 0);
        EXPECT_TRUE(failed.indicatorVisible);
        EXPECT_TRUE(failed.indicatorTurning);
        QTest::qWait(250);
        EXPECT_NE(form->AdvCircularProgress1->head(), failed.indicatorHead);

        // Put right, the next run completes and gives "Konec" back.
        form->EditCisSluz->setText(QStringLiteral("801"));
        form->EditCena->setText(QStringLiteral("50"));
        script.then(DialogScript::clickOk()).then(DialogScript::clickOk());
        ClickMiddle(form->AdvGlowButton1);
        EXPECT_EQ(script.shown.size(), 3);
        const WindowState done = StateOf(*form);
        EXPECT_TRUE(done.closeEnabled);
        EXPECT_EQ(done.closeCaption, clRed);
        EXPECT_FALSE(done.indicatorVisible);
        EXPECT_EQ(lastRun().last(), QString(loglabel::End));
    }
}

TEST_F(WindowRun, TheStatusLabelNamesALogKeptElsewhere)
{
    QTemporaryDir elsewhere;
    const QString log = elsewhere.filePath(QStringLiteral("KVTMG2022.log"));
    site->writeFile(QStringLiteral("DIZ.ini"), "[Params]\nLogDir=" + QFile::encodeName(elsewhere.path()) + "\n");
    form.reset();
    createWindow();
    showWindow();
    ASSERT_EQ(form->Label10->Caption(), QStringLiteral("Database connect OK"));
    form->EditCena->setText(QStringLiteral("51"));
    DialogScript script(form.get());
    script.then(DialogScript::click(dbOK));

    ClickMiddle(form->AdvGlowButton1);

    ASSERT_EQ(script.shown.size(), 1);
    EXPECT_TRUE(QFile::exists(log));
    EXPECT_FALSE(QFile::exists(site->logPath()));
    // The label keeps the path's end, where the file's name is, within its
    // width; its hint holds the whole path.
    const QString caption = form->Label10->Caption();
    EXPECT_TRUE(caption.endsWith(QStringLiteral("/KVTMG2022.log"))) << caption.toStdString();
    EXPECT_LE(form->Label10->fontMetrics().horizontalAdvance(caption), form->Label10->width());
    EXPECT_TRUE(form->Label10->toolTip().endsWith(log)) << form->Label10->toolTip().toStdString();
}

TEST_F(WindowRun, CloseBoxDuringTheRunLetsItFinishThenEndsTheProgram)
{
    createWindow();
    showWindow();
    DialogScript script(form.get());
    // Right after the reminder the close box of the main window is used; the
    // request waits in the queue for the run's next pump.
    script
        .then([this](QWidget *reminder) {
            DialogScript::clickOk()(reminder);
            PostCloseBox(form.get());
        })
        .thenExpectItClosesByItself();

    // As in the program: the run starts from the event loop, and the loop
    // ends when the main window has closed.
    QTimer::singleShot(0, form.get(), [this] { ClickMiddle(form->AdvGlowButton1); });
    QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);

    EXPECT_TRUE(form->closeRequested());
    EXPECT_FALSE(form->runInProgress());
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(script.shown.size(), 2);
    EXPECT_EQ(script.shown[1].lines, NoticeLines(NoticeUpdateFinished));
    EXPECT_TRUE(script.shown[1].closedByItself);
    // The run went on to its end after the request.
    const QStringList markers = Markers(lastRun());
    ASSERT_FALSE(markers.isEmpty());
    EXPECT_EQ(markers.mid(markers.size() - 3),
              QStringList({"KROK 7         | ", "KROK 8         | ", "KONEC          | "}));
}

TEST_F(WindowRun, ServiceModeQuestion)
{
    struct Case {
        const char *title;
        DialogScript::Step answer;
        bool serviceMode;
    };
    const Case cases[] = {
        {"Yes", DialogScript::click(dbYes), true},
        {"No", DialogScript::click(dbNo), false},
        {"Escape", [](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, false},
        {"close box", DialogScript::pressCloseBox(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        form.reset();
        createWindow();
        showWindow();
        DialogScript script(form.get());
        script.then(c.answer);

        ClickMiddle(form->AdvGlowButton5);

        ASSERT_EQ(script.shown.size(), 1);
        EXPECT_EQ(script.shown[0].kind, dkWarning);
        EXPECT_EQ(script.shown[0].text,
                  QStringLiteral("Přejete si aplikaci Velmora DA Ruvaruvi 2022 přepnout do "
                                 "servisního režimu?"));
        EXPECT_EQ(form->serviceMode, c.serviceMode);
        EXPECT_EQ(form->AdvReflectionLabel1->HTMLText().lines(),
                  QStringList(c.serviceMode ? QStringLiteral("Servisní režim !!!")
                                            : QStringLiteral("<B>Velmora <FONT "
                                                             "color=\"#FF0000\">DA Ruvaruvi "
                                                             "2022</FONT></B>")));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Velmora DA Ruvaruvi 2022"));
    }
}

TEST_F(WindowRun, ServiceModeSwitchedOnDuringARunTakesProcessedReservationsAgain)
{
    createWindow();
    showWindow();
    DialogScript script(form.get());
    script.then(DialogScript::clickOk()).then(DialogScript::clickOk());
    ClickMiddle(form->AdvGlowButton1);
    const QStringList firstRun = FeeRows(lastRun());
    ASSERT_FALSE(firstRun.isEmpty());

    // Second run: the operator switches service mode on while it works.
    script
        .then([this](QWidget *reminder) {
            DialogScript::clickOk()(reminder);
            QTimer::singleShot(0, form.get(), [this] { ClickMiddle(form->AdvGlowButton5); });
        })
        .then(DialogScript::click(dbYes))
        .then(DialogScript::clickOk());
    ClickMiddle(form->AdvGlowButton1);

    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(form->serviceMode);
    // Every reservation the first run marked is taken again.
    const QStringList secondRun = FeeRows(lastRun());
    for (const QString &row : firstRun)
        EXPECT_TRUE(secondRun.contains(row)) << row.toStdString();
}

TEST_F(WindowRun, FailedConnectionShowsItsNoticeBeforeTheWindowAppears)
{
    site->writeEngineConfig(QStringLiteral("nowhere/kvt.fdb"));
    createWindow();
    DialogScript script(form.get());
    script.then(DialogScript::clickOk());
    showWindow();

    ASSERT_EQ(script.shown.size(), 1);
    EXPECT_EQ(script.shown[0].lines, NoticeLines(NoticeConnectFailed));
    EXPECT_FALSE(script.shown[0].atOpen.onScreen);
    EXPECT_EQ(form->Label10->Caption(), QStringLiteral("Database connect ERROR"));
    // Only the reason is logged, and a run can still be started.
    const QStringList entries = site->logEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries.first().startsWith(QString(loglabel::ConnectionFailed)))
        << entries.first().toStdString();
    EXPECT_TRUE(form->AdvGlowButton1->isEnabled());
}

} // namespace
