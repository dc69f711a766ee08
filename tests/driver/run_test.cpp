// The update run in-process against a real embedded demo database: the logic
// with an operator that records what the window would have shown.
#include "app/d08_objects.h"
#include "app/loglabels.h"
#include "app/notices.h"
#include "app/progressreport.h"
#include "app/unattended.h"
#include "app/update_driver.h"
#include "db/errors.h"
#include "db/session.h"
#include "driver_fixture.h"
#include "platform/appdir.h"
#include "platform/regional.h"
#include "tests/support/firebird/firebird_fixture.h"
#include "tests/support/firebird/held_update.h"

#include <QDir>
#include <QRegularExpression>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

using namespace drivertest;
using Input = UpdateOperator::Input;

namespace {

// Regional settings the fixture starts from: the date and time patterns, then the decimal
// separator, which is '.' here. The decimal comma tests switch to kCzech, where "50.5" is refused
// as a price.
const regional::Settings kDotted{QStringLiteral("d.M.yyyy"), QStringLiteral("HH:mm:ss"), u'.'};
// Under these settings the split call carries the cut-over date as "01.01.22", two-digit day,
// month and year, and prices are typed with a comma, so "49,90" is accepted and sent to the
// database as 49.9.
const regional::Settings kCzech{QStringLiteral("dd.MM.yy"), QStringLiteral("H:mm:ss"), u','};

// Builds a local date and time with seconds defaulting to zero, so At(2021, 12, 31, 14, 24) and
// At(2021, 12, 31, 14, 24, 0) are the same moment.
QDateTime At(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// A demo site, the program's files beside it, and the window's objects with
// the update logic, connected.
class UpdateRun : public ::testing::Test {
protected:
    // Order matters: the demo site must exist before the engine variable can point at its config
    // file, and the directory override and regional settings are set before the window objects and
    // driver are built. The connect step must report OK or every test would run against no
    // database.
    void SetUp() override
    {
        site = std::make_unique<DemoSite>();
        // A fatal assertion here skips the test body; TearDown still runs, and resetting the empty
        // pointers it finds does nothing.
        ASSERT_TRUE(site->ok()) << site->error().toStdString();
        engineConfig = std::make_unique<ScopedEnv>("DBENGINE_INI",
                                                   QFile::encodeName(site->engineConfigPath()));
        setExecutableDirOverride(site->dir());
        regional::setCurrent(kDotted);
        objects = std::make_unique<D08MainObjects>();
        driver = std::make_unique<UpdateDriver>(*objects, ui);
        // The lambda reads the member on every call, so a test that assigns `clock` between runs
        // changes the time the next run sees without rebuilding the driver.
        driver->setClock([this] { return clock; });
        driver->FormCreate();
        driver->ConnectDatabase();
        ASSERT_EQ(ui.status, QStringLiteral("Database connect OK"));
        // Clears the calls recorded during creation and connect, so a test's timeline starts with
        // its own run.
        ui.timeline.clear();
    }

    // The driver is released first because it was built on references to the window objects and to
    // `ui`. The directory override and regional settings are returned to their defaults so the
    // next test starts from SetUp alone.
    void TearDown() override
    {
        driver.reset();
        objects.reset();
        engineConfig.reset();
        setExecutableDirOverride(QString());
        regional::resetToSystem();
    }

    // The log entries of the last run: from its separator on.
    QStringList lastRun() const
    {
        const QStringList all = site->logEntries();
        // Each run starts with a separator of 63 dashes. lastIndexOf picks the final one; mid
        // keeps the separator as the first entry, which the validation test expects. A log with no
        // separator is returned whole.
        const qsizetype start = all.lastIndexOf(QString(63, u'-'));
        return start < 0 ? all : all.mid(start);
    }

    // The row entries of a log section: group or reservation numbers.
    static QStringList rows(const QStringList &entries)
    {
        QStringList out;
        for (const QString &e : entries) {
            // The unattended line uses the same row label, so it is skipped here; what remains
            // after the label is the number, e.g. "6" for reservation 6.
            if (e.startsWith(loglabel::Row) && !e.endsWith(QStringLiteral("Automaticky mod")))
                out << e.mid(loglabel::Row.size());
        }
        return out;
    }

    // 16:00 on 31.12.2021 lies after the repricing moment (see
    // LiveFeeServiceIsRepricedOnlyAfterTheMoment), so a default run reprices the live service 801
    // to 50.
    QDateTime clock = At(2021, 12, 31, 16, 0);
    std::unique_ptr<DemoSite> site;
    std::unique_ptr<ScopedEnv> engineConfig;
    // Held by value and given to the driver by reference; tests that write `ui =
    // RecordingOperator()` replace its contents, and the driver keeps reporting to this same
    // object.
    RecordingOperator ui;
    std::unique_ptr<D08MainObjects> objects;
    std::unique_ptr<UpdateDriver> driver;
};

TEST_F(UpdateRun, CleanRunLeadsTheWindowThroughItsStepsAndUpdatesTheDatabase)
{
    // One click runs the whole update before it returns; pumps happen inside it.
    driver->AdvGlowButton1Click();

    EXPECT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::Completed);
    EXPECT_EQ(driver->failedStatements(), 0);
    const QStringList log = lastRun();
    // A clean run has no engine error, no unattended line, no failed-statements summary, and ends
    // with the end label.
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("ENGINE ERROR")));
    EXPECT_FALSE(log.contains(loglabel::Row + QStringLiteral("Automaticky mod")));
    EXPECT_EQ(log.last(), QString(loglabel::End));
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("CHYBNE PRIKAZY")));

    // The window: buttons off, indicator on, progress to 8, notices, buttons on.
    QStringList calls = ui.timeline;
    // Pumps are removed from the order check because their number depends on how many rows the run
    // processed; they are counted at the end of this test.
    calls.removeAll(QStringLiteral("pump"));
    // The run first locks both buttons, sets the progress range to the eight steps and switches
    // the busy indicator on.
    const QStringList opening{"enable Run 0", "enable Close 0", "maximum 8", "indicator 1"};
    EXPECT_EQ(calls.mid(0, 4), opening);
    EXPECT_EQ(ui.entries(QStringLiteral("progress")),
              QStringList({"progress 1", "progress 2", "progress 3", "progress 4", "progress 5",
                           "progress 6", "progress 7", "progress 8"}));
    // The run's last six calls: indicator off, the final notice, both captions reset (Run to
    // black, Close to the value printed as 0000ff), then both buttons enabled again.
    const QStringList closing{"indicator 0",          "notice 3",     "caption Run 000000",
                              "caption Close 0000ff", "enable Run 1", "enable Close 1"};
    EXPECT_EQ(calls.mid(calls.size() - 6), closing);
    // Two notices: the one asking to close other applications, shown before the work, and the
    // completion notice.
    ASSERT_EQ(ui.notices.size(), 2);
    EXPECT_EQ(ui.notices[0], NoticeLines(NoticeCloseApplications));
    EXPECT_EQ(ui.notices[1], QStringList{QStringLiteral(
                                 "<P align=\"center\">Aktualizace byla dokončena.<br></P>")});
    EXPECT_TRUE(ui.messages.isEmpty());
    // One pump after each of the eight steps, one between the two procedure
    // installs, and one after every row.
    EXPECT_EQ(ui.pumps, 9 + rows(log).size());

    // A separate connection reads the database, so the checks see what the run committed, not what
    // the driver holds.
    DbProbe db;
    // The template row is gone, the live fee service re-priced.
    EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = -801"), "0");
    EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = 801 and Cena = 50 "
                       "and LOption = 'P'"),
              "1");
    // Reservation 1 (28.12.-3.1.) now ends at the turn; its copy starts there.
    EXPECT_EQ(db.value("select count(*) from REC_MM_REZERVACE where CisloRezervace = 1 and "
                       "DatumOdjezd = '1.1.2022'"),
              "1");
    EXPECT_EQ(db.value("select count(*) from REC_MM_REZERVACE where CisloSkupiny = 1 and "
                       "DatumPrijezd = '1.1.2022' and DatumOdjezd = '3.1.2022'"),
              "1");
    // The fee line of reservation 6 (arrives 1.1.) carries the new price; the
    // EUR line of reservation 9 its converted price.
    EXPECT_EQ(db.value("select count(*) from REC_MM_REZDET where CisloRezervace = 6 and "
                       "CisloSluzby = 801 and Cena = 50"),
              "1");
    // The line in foreign currency keeps the 50 in Cena and gets a converted price in CenaCiz,
    // checked only to be above 0 and below 50.
    EXPECT_EQ(db.value("select count(*) from REC_MM_REZDET where CisloRezervace = 9 and "
                       "CisloSluzby = 801 and Cena = 50 and CenaCiz > 0 and CenaCiz < 50"),
              "1");
    // Processed reservations carry one marker; status 8 and the reservation
    // marked before the run are left alone.
    EXPECT_EQ(db.value("select VybSluz from REC_MM_REZERVACE where CisloRezervace = 6"),
              QStringLiteral("á"));
    // Reservation 15 already had its marker before the run; a normal run passes over it, so it
    // still holds a single one rather than two.
    EXPECT_EQ(db.value("select VybSluz from REC_MM_REZERVACE where CisloRezervace = 15"),
              QStringLiteral("á"));
    // Reservation 16 has status 8 and is never processed, so its marker stays empty.
    EXPECT_EQ(db.value("select Coalesce(VybSluz, '') from REC_MM_REZERVACE where "
                       "CisloRezervace = 16"),
              QString());
}

TEST_F(UpdateRun, LiveFeeServiceIsRepricedOnlyAfterTheMoment)
{
    // One clock time per case and whether the live service 801 should be repriced at that time.
    struct Case {
        QDateTime now;
        bool repriced;
    };
    // The boundary is exclusive: 14:24:00 on 31.12.2021 still leaves the price alone, one second
    // later reprices it; every later time, years on included, reprices.
    const Case cases[] = {
        {At(2021, 12, 30, 9, 0), false},     {At(2021, 12, 31, 14, 24, 0), false},
        {At(2021, 12, 31, 14, 24, 1), true}, {At(2022, 1, 1, 0, 0), true},
        {At(2026, 6, 1, 12, 0), true},
    };
    // The repricing statement for the live row exactly as the log records it after the exec label.
    const QString live = QStringLiteral("update CISSLUZ set Cena = 50, LOption = "
                                        "UDF_DeleteStr('c', UDF_DeleteStr('Q', LOption)) where "
                                        "CisloSluzby = 801");
    for (const Case &c : cases) {
        clock = c.now;
        DbProbe db;
        // Each case first puts 801 back to price 21 and option 'QcP', so a repricing left by an
        // earlier case cannot make a later case pass.
        db.exec("update CISSLUZ set Cena = 21, LOption = 'QcP' where CisloSluzby = 801");
        driver->AdvGlowButton1Click();
        const QStringList log = lastRun();
        const QString when = c.now.toString(Qt::ISODate);
        EXPECT_EQ(log.contains(QString(loglabel::Exec) + live), c.repriced) << when.toStdString();
        // The step 2x entry appears only in runs that reprice the live service.
        EXPECT_EQ(log.contains(QStringLiteral("KROK 2x         | zmena CISSLUZ")), c.repriced)
            << when.toStdString();
        EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = 801 and Cena = 50"),
                  c.repriced ? "1" : "0")
            << when.toStdString();
        // The template row is priced either way (and removed at the end).
        EXPECT_TRUE(log.contains(
            QStringLiteral("EXEC SQL       | update CISSLUZ set Cena = 50, LOption = "
                           "UDF_DeleteStr('c', UDF_DeleteStr('Q', LOption)) where CisloSluzby = "
                           "-801")));
    }
}

// Each wrong field is reported by one message box and one log entry, and the run ends right after
// step 1. The fields are checked in order, so when all three are wrong only the number is
// reported.
TEST_F(UpdateRun, EachValidationFailureIsReportedOnceWithItsFieldAndStopsTheRun)
{
    const QString numberBox = QStringLiteral(
        "Nesprávně vyplněné pole \"Platné číslo služby pro položku Magistrátní poplatek\"");
    const QString nameBox =
        QStringLiteral("Nesprávně vyplněné pole \"Přejmenovat Magistrátní poplatek na\"");
    const QString priceBox = QStringLiteral("Nesprávně vyplněné pole \"Nastavit cenu na\"");
    const QString numberLog = QString(loglabel::WrongServiceNumber);
    const QString nameLog = QString(loglabel::WrongServiceName);
    const QString priceLog = QString(loglabel::WrongPrice);

    // countQuerySent: whether the number got as far as the existence query; numbers that are not
    // whole numbers above zero within INTEGER are refused before it. probeSent: whether the name
    // went into the insert into TMP_1.
    struct Case {
        const char *title;
        QString number, name, price;
        QString box, logEntry;
        // Empty when the name is refused, because the name box is not one of the operator's
        // inputs.
        std::optional<Input> focus;
        bool countQuerySent;
        bool probeSent = true;
    };
    // A service below zero that exists: its number would read "--5" in the
    // template's statements, an SQL comment.
    {
        // Service -5 exists, so the "existing service below zero" case is refused for its sign and
        // not because the service is missing. The probe is destroyed before the run starts.
        DbProbe db;
        db.exec(QStringLiteral("insert into CISSLUZ (CisloSluzby, NazevSluzby, Cena) values (-5, "
                               "'Stará služba', 10)"));
    }
    // A valid name, so each case differs from a passing run in one field, except the last.
    const QString fee = QStringLiteral("Poplatek z pobytu");
    const Case cases[] = {
        {"no such service", "999", fee, "50", numberBox, numberLog, Input::FeeServiceNumber, true},
        {"an existing service below zero", "-5", fee, "50", numberBox, numberLog,
         Input::FeeServiceNumber, false},
        {"zero", "0", fee, "50", numberBox, numberLog, Input::FeeServiceNumber, false},
        {"empty number", "", fee, "50", numberBox, numberLog, Input::FeeServiceNumber, false},
        {"injection", "801 or 1=1", fee, "50", numberBox, numberLog, Input::FeeServiceNumber,
         false},
        {"statement after the number", "801; delete from CISSLUZ", fee, "50", numberBox, numberLog,
         Input::FeeServiceNumber, false},
        {"beyond INTEGER", "8010000000", fee, "50", numberBox, numberLog, Input::FeeServiceNumber,
         false},
        {"blank name", "801", " \t ", "50", nameBox, nameLog, std::nullopt, true},
        // It would be stored with "?" for the letters the database cannot hold.
        {"name outside code page 1250", "801", "Плата z pobytu", "50", nameBox, nameLog,
         std::nullopt, true, false},
        {"price above 50", "801", fee, "51", priceBox, priceLog, Input::FeePrice, true},
        {"negative price", "801", fee, "-1", priceBox, priceLog, Input::FeePrice, true},
        {"price below zero that rounds to zero", "801", fee, "-0.4", priceBox, priceLog,
         Input::FeePrice, true},
        {"empty price", "801", fee, "", priceBox, priceLog, Input::FeePrice, true},
        {"price not a number", "801", fee, "padesát", priceBox, priceLog, Input::FeePrice, true},
        {"all three wrong", "9999", "", "x", numberBox, numberLog, Input::FeeServiceNumber, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh recorder per case, so the message, focus and captions of one case cannot satisfy
        // the next.
        ui = RecordingOperator();
        ui.number = c.number;
        ui.price = c.price;
        // The name is read from the window objects, not from the operator like the number and
        // price.
        objects->EditName = c.name;

        driver->AdvGlowButton1Click();

        EXPECT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::ValidationFailed);
        EXPECT_EQ(ui.messages, QStringList{c.box});
        EXPECT_EQ(ui.focus, c.focus);
        // The expected log of a refused run: separator, start, step 1, then the queries that were
        // sent, then the one entry naming the wrong field. For "999" the count query ends
        // "CisloSluzby = 999", the number appended as typed.
        QStringList expected{QString(63, u'-'), QString(loglabel::Start), QString(loglabel::Step1)};
        if (c.countQuerySent)
            expected << QStringLiteral("SELECT SQL     | select count(*) Pocet from CisSluz where "
                                       "CisloSluzby = ") +
                            c.number;
        if (c.probeSent)
            expected << QStringLiteral("EXEC SQL       | insert into TMP_1(ID, STR2) values "
                                       "(GEN_ID(TMP_TRANS_GEN,1), \"") +
                            c.name + QStringLiteral("\")");
        expected << c.logEntry;
        EXPECT_EQ(lastRun(), expected);
        // Only the run button comes back, in red; the rest stays as the run left it.
        EXPECT_TRUE(ui.runEnabled);
        EXPECT_EQ(ui.runCaption, clRed);
        EXPECT_FALSE(ui.closeEnabled);
        EXPECT_TRUE(ui.indicator);
        EXPECT_TRUE(ui.notices.isEmpty());
    }
    // None of the cases changed the database: only the live 801 exists (no template copy was
    // made), and service -5 still costs 10.
    DbProbe db;
    EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby in (801, -801)"), "1");
    EXPECT_EQ(db.value("select Cena from CISSLUZ where CisloSluzby = -5"), "10");
}

TEST_F(UpdateRun, PriceCheckUnderDecimalComma)
{
    // ValidateInputs is called on its own here, without running any step, under decimal comma
    // settings.
    regional::setCurrent(kCzech);
    struct Case {
        const char *price;
        bool valid;
    };
    // Taken together the cases accept a price from 0 up to 50,5 after trimming, including "5E1"
    // (50) and "-0,0"; "50,6", "51,5", any value below zero, a decimal point, inner blanks and an
    // empty field are refused.
    const Case cases[] = {
        {"50,4", true},  {"50,5", true},  {"-0,5", false}, {" 7 ", true},
        {"5E1", true},   {"0", true},     {"50,6", false}, {"51,5", false},
        {"-0,6", false}, {"50.5", false}, {"", false},     {"1 0", false},
        {"-0,4", false}, {"-0,0", true}, // a fee below zero, rounded or not, is refused
    };
    for (const Case &c : cases) {
        ui = RecordingOperator();
        ui.price = QString::fromUtf8(c.price);
        // Only entries added by this call are examined, since the log keeps growing across cases.
        const qsizetype before = site->logEntries().size();
        EXPECT_EQ(driver->ValidateInputs(), c.valid) << c.price;
        const QStringList added = site->logEntries().mid(before);
        EXPECT_EQ(added.contains(QString(loglabel::WrongPrice)), !c.valid) << c.price;
        // The focus moves to the price only when the price is refused; otherwise it stays unset as
        // the fresh recorder left it.
        EXPECT_EQ(ui.focus, c.valid ? std::nullopt : std::optional(Input::FeePrice)) << c.price;
    }
}

TEST_F(UpdateRun, InputsTravelAsTypedTrimmedAndConverted)
{
    regional::setCurrent(kCzech);
    // Blanks around the number are kept in the statements: the count query reads "=  801 " and the
    // fee-line call "(6,  801 , 1)".
    ui.number = QStringLiteral(" 801 ");
    // Typed with a comma; the template statement carries it as 49.9.
    ui.price = QStringLiteral("49,90");
    // The double quotes inside the name are doubled in the double-quoted literal of the probe
    // insert, and TMP_1 stores the name back with single quotes as typed.
    objects->EditName = QStringLiteral("Poplatek \"z\" pobytu");

    driver->AdvGlowButton1Click();

    ASSERT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::Completed);
    const QStringList log = lastRun();
    EXPECT_TRUE(log.contains(QStringLiteral(
        "SELECT SQL     | select count(*) Pocet from CisSluz where CisloSluzby =  801 ")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("EXEC SQL       | insert into TMP_1(ID, STR2) values "
                                    "(GEN_ID(TMP_TRANS_GEN,1), \"Poplatek \"\"z\"\" pobytu\")")));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "EXEC SQL       | update CISSLUZ set Cena = 49.9, LOption = "
        "UDF_DeleteStr('c', UDF_DeleteStr('Q', LOption)) where CisloSluzby = -801")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("EXEC SQL       | delete from CISSLUZ where CisloSluzby = -801")));
    // The split call carries the cut-over date in the short date format, the
    // fee-line call the number exactly as typed.
    EXPECT_TRUE(log.contains(
        QStringLiteral("EXEC SQL       | execute procedure REC_DIZ_DeleniPobytu(1,\"01.01.22\")")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("SELECT SQL     | select OID from REC_MG_Nastaveni(6,  801 , 1)")));

    DbProbe db;
    EXPECT_EQ(db.value("select STR2 from TMP_1 order by ID desc"),
              QStringLiteral("Poplatek \"z\" pobytu"));
    EXPECT_EQ(db.value("select count(*) from REC_MM_REZDET where CisloRezervace = 6 and "
                       "CisloSluzby = 801 and Cena = 49.9"),
              "1");
}

// The pump callback rewrites the operator's number and price on every pump during the run. The run
// must go on using the values it validated: no entry contains "1=1", and the fee-line call still
// reads 801.
TEST_F(UpdateRun, TextTypedDuringTheRunCannotReachTheSql)
{
    // The fields stay editable while the run works; something typed after
    // validation must not be pasted into the later statements.
    ui.onPump = [](RecordingOperator &op) {
        op.number = QStringLiteral("801 or 1=1");
        op.price = QStringLiteral("x");
    };
    DbProbe before;
    // Counted before the run; the template row is inserted and deleted again, so the count
    // afterwards must be the same.
    const QString services = before.value("select count(*) from CISSLUZ");

    driver->AdvGlowButton1Click();

    EXPECT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::Completed);
    for (const QString &entry : lastRun())
        EXPECT_FALSE(entry.contains(QStringLiteral("1=1"))) << entry.toStdString();
    EXPECT_TRUE(lastRun().contains(
        QStringLiteral("EXEC SQL       | delete from CISSLUZ where CisloSluzby = -801")));
    EXPECT_TRUE(lastRun().contains(
        QStringLiteral("SELECT SQL     | select OID from REC_MG_Nastaveni(6, 801, 1)")));
    EXPECT_EQ(before.value("select count(*) from CISSLUZ"), services);
}

TEST_F(UpdateRun, FailingStatementIsLoggedWithTheServerReasonAndPassedOver)
{
    {
        DbProbe db;
        // Reservation 21 departs after the turn; a currency without a rate
        // makes the fee-line procedure raise its exception for it.
        db.exec("update REC_MM_REZDET set Mena = 'XYZ' where CisloRezervace = 21");
    }

    driver->AdvGlowButton1Click();

    EXPECT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::CompletedWithFailures);
    EXPECT_EQ(driver->failedStatements(), 1);
    const QStringList log = lastRun();
    // The error entry follows the failing call directly, and a further entry must exist to show
    // the run went on.
    const qsizetype call = log.indexOf(
        QStringLiteral("SELECT SQL     | select OID from REC_MG_Nastaveni(21, 801, 1)"));
    ASSERT_GE(call, 0);
    ASSERT_LT(call + 2, log.size());
    // The error entry spans several lines, split on the log's CR LF.
    const QStringList error = log[call + 1].split(QStringLiteral("\r\n"));
    // First line: the engine's own entry, native code 0; then the server's reason.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ENGINE ERROR   \\| \\d+ 0 "))
                    .match(error.first())
                    .hasMatch())
        << error.first().toStdString();
    ASSERT_GE(error.size(), 2);
    EXPECT_TRUE(error.join(u'\n').contains(QStringLiteral("Neznámý kurz měny XYZ")))
        << log[call + 1].toStdString();
    // The server's lines keep the log's CR LF line ends.
    QFile raw(site->logPath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Equal counts mean every LF in the file is preceded by CR, including those inside the
    // server's text.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    // The run went on with the next reservation and to its end.
    EXPECT_TRUE(log[call + 2].startsWith(loglabel::Row));
    // A run with failures ends with the count of failed statements and then the end label.
    EXPECT_EQ(log.mid(log.size() - 2), QStringList({"CHYBNE PRIKAZY | 1", "KONEC          | "}));
    ASSERT_EQ(ui.notices.size(), 2);
    // The completion notice gains a red line with the failure count and the name of the log file.
    EXPECT_EQ(ui.notices[1],
              QStringList({"<P align=\"center\">Aktualizace byla dokončena.<br></P>",
                           "<P align=\"center\"><FONT color=\"#FF0000\">Počet neúspěšných "
                           "příkazů: 1. Podrobnosti najdete v souboru KVTMG2022.log.</FONT>"
                           "<br></P>"}));
    DbProbe db;
    // The reservation whose statement failed gets no marker, so a later run takes it up again; the
    // next reservation, 22, is marked as usual.
    EXPECT_EQ(db.value("select Coalesce(VybSluz, '') from REC_MM_REZERVACE where "
                       "CisloRezervace = 21"),
              QString());
    EXPECT_EQ(db.value("select VybSluz from REC_MM_REZERVACE where CisloRezervace = 22"),
              QStringLiteral("á"));
}

TEST_F(UpdateRun, StaysWithoutAGroupNumberAreLeftAloneAndTheNoticeSaysSo)
{
    {
        DbProbe db;
        // Removes the group number from the stays of group 13 so the split pass meets a NULL.
        db.exec("update REC_MM_REZERVACE set CisloSkupiny = null where CisloSkupiny = 13");
    }

    driver->AdvGlowButton1Click();

    // Not a failed statement, but work not done.
    EXPECT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::CompletedWithFailures);
    EXPECT_EQ(driver->failedStatements(), 0);
    const QStringList log = lastRun();
    // No empty row entry is written for the NULL group; a single skip entry is logged instead.
    EXPECT_FALSE(rows(log).contains(QString()));
    EXPECT_EQ(log.filter(QStringLiteral("VYNECHANO      | CisloSkupiny je NULL")).size(), 1);
    EXPECT_EQ(log.last(), QStringLiteral("KONEC          | "));
    ASSERT_EQ(ui.notices.size(), 2);
    // The notice's red line here names the stays left without a group, not a failure count.
    EXPECT_EQ(ui.notices[1],
              QStringList({"<P align=\"center\">Aktualizace byla dokončena.<br></P>",
                           "<P align=\"center\"><FONT color=\"#FF0000\">Některé pobyty nemají "
                           "číslo skupiny a nebyly rozděleny. Podrobnosti najdete v souboru "
                           "KVTMG2022.log.</FONT><br></P>"}));
}

TEST_F(UpdateRun, SecondRunRepeatsEveryStepButFindsNothingLeftToDo)
{
    driver->AdvGlowButton1Click();
    ASSERT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::Completed);
    const QStringList first = lastRun();
    ui.timeline.clear();

    // The second run goes through all eight steps again; the reservations are already marked and
    // the stays already split, so no rows are logged.
    driver->AdvGlowButton1Click();

    EXPECT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::Completed);
    const QStringList second = lastRun();
    // Two separators in the whole log: one per run, so each run wrote exactly one.
    EXPECT_EQ(site->logEntries().count(QString(63, u'-')), 2);
    EXPECT_FALSE(rows(first).isEmpty());
    EXPECT_TRUE(rows(second).isEmpty()) << rows(second).join(u' ').toStdString();
    // The template row is made and removed again.
    const qsizetype copy = second.indexOf(
        QRegularExpression(QStringLiteral("^EXEC SQL       \\| INSERT INTO CISSLUZ .*")));
    EXPECT_GE(copy, 0);
    // The run still ends by deleting the template copy, then the step 8 and end labels.
    EXPECT_EQ(second.mid(second.size() - 3),
              QStringList({"EXEC SQL       | delete from CISSLUZ where CisloSluzby = -801",
                           "KROK 8         | ", "KONEC          | "}));
    // Captions after a completed run: Run black, Close red.
    EXPECT_EQ(ui.runCaption, clBlack);
    EXPECT_EQ(ui.closeCaption, clRed);
    DbProbe db;
    EXPECT_EQ(db.value("select VybSluz from REC_MM_REZERVACE where CisloRezervace = 6"),
              QStringLiteral("á"));
    EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = -801"), "0");
}

TEST_F(UpdateRun, ServiceModeTakesProcessedReservationsAgain)
{
    driver->AdvGlowButton1Click();
    ASSERT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::Completed);
    // Switched on during the next run, before its fee pass begins.
    ui.onPump = [this](RecordingOperator &) { objects->serviceMode = true; };

    driver->AdvGlowButton1Click();

    // In this mode the third line (index 2) of the reservation query's SQL is empty, and
    // reservations 6 and 15, already marked, are taken again.
    EXPECT_EQ(objects->QueryRezervace.SQL().Strings(2), QString());
    const QStringList again = rows(lastRun());
    EXPECT_TRUE(again.contains(QStringLiteral("6")));
    EXPECT_TRUE(again.contains(QStringLiteral("15")));
    EXPECT_FALSE(again.contains(QStringLiteral("16"))); // status 8 stays out
    DbProbe db;
    // Each pass adds one marker, so the reservations taken twice now hold two.
    EXPECT_EQ(db.value("select VybSluz from REC_MM_REZERVACE where CisloRezervace = 6"),
              QStringLiteral("áá"));
    EXPECT_EQ(db.value("select VybSluz from REC_MM_REZERVACE where CisloRezervace = 15"),
              QStringLiteral("áá"));
}

TEST_F(UpdateRun, UnattendedRunWritesItsLineAndShowsNoNotice)
{
    // The old driver goes first since it refers to the window objects; the database is closed so
    // ConnectDatabase connects again for the new one.
    driver.reset();
    objects->Database1.Close();
    driver = std::make_unique<UpdateDriver>(*objects, ui, RunMode::Unattended);
    driver->setClock([this] { return clock; });
    driver->FormCreate();
    driver->ConnectDatabase();
    driver->AdvGlowButton1Click();
    EXPECT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::Completed);
    // In unattended mode the log carries the extra "Automaticky mod" row line between the start
    // entry and step 1.
    EXPECT_EQ(lastRun().mid(0, 4),
              QStringList({QString(63, u'-'), "SPUSTENI AKT.  | ",
                           "               | Automaticky mod", "KROK 1         | "}));
    EXPECT_TRUE(ui.notices.isEmpty());
}

TEST_F(UpdateRun, ErrorOutsideTheStatementRunnerEndsTheRunAsAFailure)
{
    // The row queries run outside the runner: their failure ends the run.
    objects->QueryPobyty.SQL().setStrings(
        0, QStringLiteral("select distinct CisloSkupiny from no_such_table, rec_mm_rezdet"));

    // The database error leaves the click as an exception instead of being logged and passed over.
    EXPECT_THROW(driver->AdvGlowButton1Click(), EDatabaseError);

    EXPECT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::Aborted);
    // An aborted run maps to exit status 3 for unattended use.
    EXPECT_EQ(UnattendedExitStatus(driver->lastOutcome()), 3);
    // The log stops at the step 7 label: no end label, no failure summary.
    EXPECT_EQ(lastRun().last(), QString(loglabel::Step7));
    // Neither button is enabled again, and only the opening notice was shown; no completion notice
    // follows.
    EXPECT_FALSE(ui.runEnabled);
    EXPECT_FALSE(ui.closeEnabled);
    EXPECT_EQ(ui.notices.size(), 1);
}

TEST_F(UpdateRun, LostConnectionFailsTheNumberCheck)
{
    // Points the engine at a database file that does not exist; the session is closed so the next
    // connection starts the engine again and reads the rewritten file.
    objects->Database1.Close();
    site->writeEngineConfig(QStringLiteral("missing.fdb"));
    Session().Close(); // the engine reads its file when it starts again

    driver->AdvGlowButton1Click();

    EXPECT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::ValidationFailed);
    const QStringList log = lastRun();
    // The eight entries: separator, start, step 1, count query, its engine error, the name probe
    // insert, its engine error, then the wrong-number entry. Both queries fail, and the number is
    // what gets reported.
    ASSERT_EQ(log.size(), 8);
    EXPECT_TRUE(log[4].startsWith(QString(loglabel::EngineError)));
    EXPECT_TRUE(log[6].startsWith(QString(loglabel::EngineError)));
    EXPECT_EQ(log[7], QString(loglabel::WrongServiceNumber));
    EXPECT_EQ(ui.focus, Input::FeeServiceNumber);
}

TEST_F(UpdateRun, ConnectStepReportsFailureWithTheNotice)
{
    objects->Database1.Close();
    site->writeEngineConfig(QStringLiteral("missing.fdb"));
    Session().Close(); // the engine reads its file when it starts again
    ui = RecordingOperator();

    // Only the connect step is run, with a fresh recorder, so the notice checked below comes from
    // it alone.
    driver->ConnectDatabase();

    EXPECT_EQ(ui.status, QStringLiteral("Database connect ERROR"));
    ASSERT_EQ(ui.notices.size(), 1);
    EXPECT_EQ(ui.notices[0], NoticeLines(NoticeConnectFailed));
    // The window shows the notice; the log keeps the server's reason.
    const QStringList entries = site->logEntries();
    // The log holds a single entry, so the earlier successful connect in SetUp wrote nothing to
    // it.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries.first().startsWith(
        QStringLiteral("SPOJENI CHYBA  | Připojení k databázi se nezdařilo: ")))
        << entries.first().toStdString();
    EXPECT_TRUE(entries.first().contains(QStringLiteral("missing.fdb")))
        << entries.first().toStdString();

    driver.reset();
    // The same failure in unattended mode: the status label still reports the error, but no notice
    // is shown.
    driver = std::make_unique<UpdateDriver>(*objects, ui, RunMode::Unattended);
    driver->FormCreate();
    ui = RecordingOperator();
    driver->ConnectDatabase();
    EXPECT_EQ(ui.status, QStringLiteral("Database connect ERROR"));
    EXPECT_TRUE(ui.notices.isEmpty());
}

namespace {
QString ReadBack(std::FILE *file)
{
    // Writing left the position at the end; rewinding lets the reads start from the first byte.
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    // Reads in 4096-byte chunks until fread returns 0.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, qsizetype(n));
    // The file is closed here, so each temporary file can be read back only once.
    std::fclose(file);
    // The output is decoded as UTF-8 for its Czech letters.
    return QString::fromUtf8(bytes);
}
} // namespace

namespace {
// What the run tells its observer of its steps, in order.
class StepRecorder : public RunObserver {
public:
    // Records each call as text in call order, so a whole list can be compared at once.
    void stepStarted(int step) override { told << QStringLiteral("step %1").arg(step); }
    void runEnded() override { told << QStringLiteral("end"); }
    QStringList told;
};
} // namespace

TEST_F(UpdateRun, TheObserverHearsEachStepAndTheEndOnlyOfARunThatGetsThere)
{
    StepRecorder whole;
    // Each recorder is attached for one run only and detached after it, so the second recorder
    // hears only its own run.
    driver->setObserver(&whole);
    driver->AdvGlowButton1Click();
    driver->setObserver(nullptr);
    ASSERT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::Completed);
    EXPECT_EQ(whole.told, QStringList({"step 1", "step 2", "step 3", "step 4", "step 5", "step 6",
                                       "step 7", "step 8", "end"}));

    StepRecorder stopped;
    ui.price = QStringLiteral("x");
    driver->setObserver(&stopped);
    driver->AdvGlowButton1Click();
    driver->setObserver(nullptr);
    ASSERT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::ValidationFailed);
    // A run refused at validation reports step 1 and never the end.
    EXPECT_EQ(stopped.told, QStringList({"step 1"}));
}

TEST_F(UpdateRun, ProgressOnATerminalRewritesTheRowLineInPlace)
{
    std::FILE *progressFile = std::tmpfile();
    std::FILE *summaryFile = std::tmpfile();
    ASSERT_TRUE(progressFile && summaryFile);
    // The last argument enables terminal mode, in which the row counters rewrite one line.
    ProgressReport progress(*driver, progressFile, summaryFile, true);
    driver->setObserver(&progress);
    driver->AdvGlowButton1Click();
    driver->setObserver(nullptr);
    // finish is called before reading the output back.
    progress.finish();
    ASSERT_EQ(driver->lastOutcome(), UpdateDriver::Outcome::Completed);

    const QString shown = ReadBack(progressFile);
    QString split = QStringLiteral("Krok 7/8: rozdělení pobytů a poplatky rezervací\n");
    // The expected counter line: a carriage return before each state from 0/5 to 5/5, so a
    // terminal overwrites the same line; a newline ends it before the next counter.
    for (int done = 0; done <= 5; ++done)
        split += QStringLiteral("\r  rozdělení pobytů: %1/5").arg(done);
    split += u'\n';
    // The fee pass counts 0/17 to 17/17 the same way before step 8 and the closing line.
    for (int done = 0; done <= 17; ++done)
        split += QStringLiteral("\r  poplatky rezervací: %1/17").arg(done);
    split += QStringLiteral("\nKrok 8/8: odstranění kopie služby\nKonec aktualizace\n");
    EXPECT_TRUE(shown.endsWith(split)) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Krok 1/8: kontrola vstupů\n")));

    // The log stays as it was: nothing of the progress is in it.
    EXPECT_TRUE(lastRun().filter(QStringLiteral("Krok")).isEmpty());
    const QString summary = ReadBack(summaryFile);
    // The summary gives the same totals as the counters, 5 groups and 17 reservations, with no
    // failed statements; the elapsed time varies, so only the text around it is checked.
    EXPECT_TRUE(summary.startsWith(QStringLiteral(
        "Rozděleno skupin: 5, rezervací s poplatky: 17, chybných příkazů: 0, čas: ")))
        << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(QStringLiteral(" s, log: ") + driver->logFilePath() + u'\n'))
        << summary.toStdString();
}

} // namespace

// The rows another client holds: the live fee service (a statement prepared
// first) and a reservation (a row call sent with its text).
TEST(UpdateRunOnAServer, ALockedRowIsWaitedForWhileTheWindowWorks)
{
    // Unlike the fixture's embedded database, these cases run through a server, so a second client
    // can hold a row lock.
    fbtest::FirebirdServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    struct Case {
        const char *held;
        // Only the first case checks the row afterwards: the held price 99 is rolled back and the
        // run's 50 must remain.
        const char *check;  // a query on the row after the run, or none
        const char *result; // in its output
        bool batched;       // the row calls of step 7 in batches
    } cases[] = {
        {"update CISSLUZ set Cena = 99 where CisloSluzby = 801",
         "select 'price=' || cast(Cena as integer) from CISSLUZ where CisloSluzby = 801;",
         "price=50", false},
        {"update REC_MM_REZERVACE set CenaDle = CenaDle where CisloRezervace = 20", nullptr,
         nullptr, false},
        // The call gives up in its batch after a slice and waits alone.
        {"update REC_MM_REZERVACE set CenaDle = CenaDle where CisloRezervace = 20", nullptr,
         nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << (c.batched ? ", in batches" : ""));
        // A fresh demo site per case, its engine config pointed at the server and its ini file
        // holding the server's password.
        DemoSite site;
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        site.writeEngineConfig(server.serverName(site.databasePath()));
        site.writeFile(QStringLiteral("DIZ.ini"),
                       "[Params]\nPassword=" + server.password().toUtf8());
        ScopedEnv engineConfig("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
        setExecutableDirOverride(site.dir());
        regional::setCurrent(kDotted);
        // Another client holds the row; it lets go (rolls back) after the run
        // has waited two slices.
        fbtest::HeldUpdate holder(server, site.databasePath(), QLatin1String(c.held));
        ASSERT_TRUE(holder.holding()) << holder.error().toStdString();

        RecordingOperator ui;
        int pumpsWhileWaiting = 0;
        // Counts only the pumps made while the status shows the lock wait; the second one lets the
        // holder go, so the run waits exactly two slices.
        ui.onPump = [&](RecordingOperator &op) {
            if (!op.status.startsWith(QStringLiteral("Čeká na zámek")))
                return;
            if (++pumpsWhileWaiting == 2)
                holder.release();
        };
        {
            // The driver and window objects live only inside this block, so both are gone before
            // the session is closed below.
            D08MainObjects objects;
            UpdateDriver driver(objects, ui);
            driver.FormCreate();
            // Set after FormCreate and before connecting; in batches, the blocked call gives up
            // inside its batch and then waits alone.
            driver.setBatched(c.batched);
            driver.ConnectDatabase();
            driver.AdvGlowButton1Click();
            EXPECT_EQ(driver.lastOutcome(), UpdateDriver::Outcome::Completed);
        }
        // Closing the session lets the next case's engine start again with that case's config.
        Session().Close();
        setExecutableDirOverride(QString());
        regional::resetToSystem();

        // Two waiting pumps, two lock-wait status entries and two hints naming the holder's user
        // and address, then one lock-wait log entry, no engine error and a normal end.
        EXPECT_EQ(pumpsWhileWaiting, 2);
        EXPECT_EQ(ui.entries(QStringLiteral("status Čeká na zámek")).size(), 2);
        // Who holds the row is in the label's hint.
        const QStringList holders = ui.entries(QStringLiteral("hint Řádek drží jiné spojení: "));
        ASSERT_EQ(holders.size(), 2);
        EXPECT_TRUE(holders.first().contains(QStringLiteral("uživatel SYSDBA, adresa 127.0.0.1")))
            << holders.first().toStdString();
        // The label shows the connection again once the row was free.
        EXPECT_EQ(ui.status, QStringLiteral("Database connect OK"));
        EXPECT_EQ(ui.statusHint, QString());
        const QStringList log = site.logEntries();
        EXPECT_EQ(log.filter(QString(loglabel::LockWait)).size(), 1);
        EXPECT_TRUE(log.filter(QStringLiteral("ENGINE ERROR")).isEmpty())
            << log.join(u'\n').toStdString();
        EXPECT_EQ(log.last(), QString(loglabel::End));
        if (c.check) {
            const IsqlResult after = server.runScript(site.databasePath(), QLatin1String(c.check));
            EXPECT_TRUE(after.output.contains(QLatin1String(c.result)))
                << after.output.toStdString();
        }
    }
}
