/*
 * Checks the demo data generator and the database built from it. generate() drains a DemoGenerator
 * into a list, and inserts() turns a slice of that list into SQL text, so runs with equal or
 * different seeds can be compared byte for byte. The generator tests check numbering,
 * repeatability and that the random part past the fixed showcase offers each shape a run meets.
 * DemoDatabaseTest builds one demo database per suite and copies it over each test's file. Its
 * tests then run the driver's two row queries and the two procedures against that copy. The last
 * test runs the command-line program on a fresh temporary file for each case and checks the exit
 * code, the printed text and the file left behind.
 */
#include "hostdb/demodata.h"
#include "hostdb/hostdatabase.h"
#include "tests/hostdb/host_fixture.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <functional>

namespace {

// next() refills the one reused r until it returns false, so the list holds the reservations in
// the order they were generated.
QList<DemoReservation> generate(int size, std::uint32_t seed)
{
    DemoGenerator generator(DemoOptions{size, seed});
    QList<DemoReservation> result;
    DemoReservation r;
    while (generator.next(r))
        result << r;
    return result;
}

// Concatenates the SQL of reservations from up to, but not including, to. Comparing these texts
// compares every inserted value, not only the fields a test names.
QByteArray inserts(const QList<DemoReservation> &reservations, int from, int to)
{
    QByteArray sql;
    for (int i = from; i < to; ++i)
        sql += reservationInserts(reservations.at(i));
    return sql;
}

// The first showcaseSize() reservations are fixed. The same seed must give identical SQL, while
// seeds 1 and 2 must share the showcase and differ in the remaining 200 - showcase reservations.
TEST(DemoGenerator, IsDeterministicWithTheSameShowcaseForEverySeed)
{
    const int showcase = DemoGenerator::showcaseSize();
    const auto a = generate(200, 1);
    const auto b = generate(200, 1);
    const auto c = generate(200, 2);
    EXPECT_EQ(inserts(a, 0, 200), inserts(b, 0, 200));
    EXPECT_EQ(inserts(a, 0, showcase), inserts(c, 0, showcase));
    EXPECT_NE(inserts(a, showcase, 200), inserts(c, showcase, 200));
}

TEST(DemoGenerator, NumbersRunWithoutGapsForEverySize)
{
    // Size 0 covers an empty run, the showcase size a run with no random part, and 300 a run with
    // one.
    for (int size : {0, 5, DemoGenerator::showcaseSize(), 300}) {
        SCOPED_TRACE(size);
        DemoGenerator generator(DemoOptions{size, 7});
        DemoReservation r;
        int reservations = 0;
        int lines = 0;
        int guests = 0;
        while (generator.next(r)) {
            ++reservations;
            // Reservation numbers start at 1 and rise by one.
            EXPECT_EQ(r.number, reservations);
            for (const DemoLine &line : r.lines) {
                // Line and guest IDs keep counting across reservations rather than restarting in
                // each one, so the generator's last IDs must equal the running totals.
                EXPECT_EQ(line.id, ++lines);
                // A line that is not main must point at a main line of the same reservation.
                if (!line.isMain()) {
                    const bool linkedInside =
                        std::any_of(r.lines.begin(), r.lines.end(), [&](const DemoLine &main) {
                            return main.isMain() && main.id == *line.link;
                        });
                    EXPECT_TRUE(linkedInside) << "line " << line.id;
                }
            }
            for (const DemoGuest &guest : r.roomingList)
                EXPECT_EQ(guest.id, ++guests);
            EXPECT_LT(r.arrival, r.departure);
        }
        // The last-number accessors must agree with the counts; the database test compares the
        // host's generators against them.
        EXPECT_EQ(reservations, size);
        EXPECT_EQ(generator.lastReservation(), size);
        EXPECT_EQ(generator.lastLineId(), lines);
        EXPECT_EQ(generator.lastGuestId(), guests);
    }
}

// The random part of the demo size offers every shape the run meets.
TEST(DemoGenerator, DemoSizeOffersEveryShape)
{
    // The turn of the year, the same date both driver queries pass as ADatum; the first five
    // shapes place a stay relative to it.
    const QDate turn(2022, 1, 1);
    const auto all = generate(DemoOptions().reservations, DemoOptions().seed);
    // Skips the fixed showcase, so every shape must come from the seeded random reservations of
    // the default size and seed.
    const auto random = all.mid(DemoGenerator::showcaseSize());
    using Check = std::function<bool(const DemoReservation &)>;
    // Wraps a test on one line into a reservation check that holds if any of its lines passes.
    const auto anyLine = [](std::function<bool(const DemoLine &)> test) {
        return Check([test](const DemoReservation &r) {
            return std::any_of(r.lines.begin(), r.lines.end(), test);
        });
    };
    // Service 801 is the fee service, the same number the REC_MG_Nastaveni calls pass.
    const auto fee = [](const DemoLine &l) { return l.service == 801; };
    // Each entry pairs a name with a check; the name appears through SCOPED_TRACE when no random
    // reservation passes that check.
    const std::pair<const char *, Check> shapes[] = {
        {"spans the turn", [&](auto &r) { return r.arrival < turn && r.departure > turn; }},
        {"arrives on it", [&](auto &r) { return r.arrival == turn; }},
        {"departs on it", [&](auto &r) { return r.departure == turn; }},
        {"lies before", [&](auto &r) { return r.departure < turn; }},
        {"lies after", [&](auto &r) { return r.arrival > turn; }},
        {"status 6", [](auto &r) { return r.status == 6; }},
        {"status 8", [](auto &r) { return r.status == 8; }},
        {"room #WAIT#", [](auto &r) { return r.room == QLatin1String("#WAIT#"); }},
        {"already marked", [](auto &r) { return r.services && r.services->contains(QChar(0xE1)); }},
        {"EUR with master CZK", anyLine([](auto &l) {
             return l.currency == QLatin1String("EUR") && l.masterCurrency == QLatin1String("CZK");
         })},
        {"EUR with master EUR", anyLine([](auto &l) {
             return l.currency == QLatin1String("EUR") && l.masterCurrency == QLatin1String("EUR");
         })},
        {"fee with 'á'",
         anyLine([&](auto &l) { return fee(l) && l.option && l.option->contains(QChar(0xE1)); })},
        {"fee with null LOption", anyLine([&](auto &l) { return fee(l) && !l.option; })},
        {"invoiced line", anyLine([](auto &l) { return l.invoicedUntil.has_value(); })},
        {"two fees under one main line",
         [&](auto &r) {
             // Holds when some main line has exactly two fee lines linked to it.
             return std::any_of(r.lines.begin(), r.lines.end(), [&](const DemoLine &main) {
                 return main.isMain() &&
                        std::count_if(r.lines.begin(), r.lines.end(), [&](const DemoLine &l) {
                            return fee(l) && l.link == main.id;
                        }) == 2;
             });
         }},
        {"two main lines",
         [](auto &r) {
             return std::count_if(r.lines.begin(), r.lines.end(),
                                  [](const DemoLine &l) { return l.isMain(); }) == 2;
         }},
        {"main line without fee",
         [&](auto &r) {
             // Holds when some main line has no fee line linked to it at all.
             return std::any_of(r.lines.begin(), r.lines.end(), [&](const DemoLine &main) {
                 return main.isMain() &&
                        std::none_of(r.lines.begin(), r.lines.end(), [&](const DemoLine &l) {
                            return fee(l) && l.link == main.id;
                        });
             });
         }},
        {"group of several",
         [&](auto &r) {
             // Counts over the whole random part, including r itself, so "several" needs at least
             // one other random reservation in the same group.
             return std::count_if(random.begin(), random.end(),
                                  [&](const DemoReservation &o) { return o.group == r.group; }) > 1;
         }},
    };
    for (const auto &[name, check] : shapes) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::any_of(random.begin(), random.end(), check));
    }
}

// Builds the default demo database once per suite and gives each test its own writable copy at the
// fixture's path.
class DemoDatabaseTest : public HostDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        s_demo = s_dir->filePath(QStringLiteral("demo.fdb"));
        // On failure s_demo is cleared and s_error kept, so each test stops in SetUp with the
        // message instead of the suite setup failing here.
        if (!createDemoDatabase(s_demo, DemoOptions(), &s_error))
            s_demo.clear();
    }
    // Resetting the directory deletes the demo file after the last test of the suite.
    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override
    {
        // The base SetUp has already put the template copy at path(). It is removed first because
        // QFile::copy does not overwrite an existing file.
        HostDatabaseTest::SetUp();
        ASSERT_FALSE(s_demo.isEmpty()) << s_error.toStdString();
        QFile::remove(path());
        ASSERT_TRUE(QFile::copy(s_demo, path()));
        // Owner read and write are set so the test can write to the copied database.
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline QString s_demo;
    static inline QString s_error;

    // One of the driver's two row queries, with its date parameter.
    QStringList driverQuery(const QStringList &lines)
    {
        // Called first so that the '_Main' database name the query uses is connected.
        database();
        TQuery query;
        query.setDatabaseName(QStringLiteral("_Main"));
        query.SQL().Assign(lines);
        query.ParamByName(QStringLiteral("ADatum")).setAsDate(QDate(2022, 1, 1));
        query.Open();
        QStringList result;
        // Collects the first column of each row as text.
        while (!query.Eof()) {
            result << query.Fields(0).AsString();
            query.Next();
        }
        query.Close();
        return result;
    }

    // Groups with a stay across the turn: arriving before and departing after 1.1.2022, status
    // other than 8, a room other than #WAIT#, and at least one line whose MarkovanoDo is null.
    QStringList groupsToSplit()
    {
        return driverQuery(
            {QStringLiteral("select distinct CisloSkupiny from rec_mm_rezervace, rec_mm_rezdet"),
             QStringLiteral("where rec_mm_rezervace.datumprijezd < :ADatum and "
                            "rec_mm_rezervace.datumodjezd > :ADatum and Status <> 8 and "
                            "rec_mm_rezdet.cislorezervace = rec_mm_rezervace.CisloRezervace and "
                            "MarkovanoDo is null and CisloPokoje <> '#WAIT#'")});
    }

    // Reservations that depart after the turn and arrive on or after it, with status other than 8,
    // a line whose MarkovanoDo is null, and a VybSluz without 'á'. Coalesce lets a null VybSluz
    // pass the like test.
    QStringList reservationsToPrice()
    {
        return driverQuery(
            {QStringLiteral("select distinct rec_mm_rezervace.CisloRezervace from "
                            "rec_mm_rezervace, rec_mm_rezdet"),
             QStringLiteral("where rec_mm_rezervace.datumodjezd > :ADatum and DatumPrijezd >= "
                            ":ADatum and Status <> 8 and rec_mm_rezdet.cislorezervace = "
                            "rec_mm_rezervace.CisloRezervace and MarkovanoDo is null"),
             QStringLiteral("and Coalesce(VYBSLUZ, '') not like '%á%'")});
    }
};

TEST_F(DemoDatabaseTest, HoldsWhatTheGeneratorMadeWithGeneratorsPastIt)
{
    // A fresh generator with the same default options reproduces the totals the database must
    // hold.
    DemoGenerator demo{DemoOptions()};
    DemoReservation r;
    int lines = 0;
    int guests = 0;
    while (demo.next(r)) {
        lines += r.lines.size();
        guests += r.roomingList.size();
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM REC_MM_REZERVACE")),
              QString::number(demo.lastReservation()));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM REC_MM_REZDET")), QString::number(lines));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM REC_MM_RoomingList")),
              QString::number(guests));
    // Each generator must stand at the last number the demo used, so numbers drawn later lie past
    // every loaded row.
    EXPECT_EQ(generator("REC_MM_Rezervace"), demo.lastReservation());
    EXPECT_EQ(generator("REC_MM_RezervacePobyt"), demo.lastReservation());
    EXPECT_EQ(generator("REC_MM_RezDet"), demo.lastLineId());
    EXPECT_EQ(generator("REC_MM_RoomingList_Gen"), demo.lastGuestId());
    // addReservation-style loading leaves no semaphore rows; the table must be empty after the
    // build.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TMP_SEM_TABLESYNCH")),
              QStringLiteral("0"));
    // Showcase reservation 11 carries a fee whose LOption already holds the marker.
    EXPECT_EQ(value(QStringLiteral("SELECT LOption FROM REC_MM_REZDET WHERE CisloRezervace = 11 "
                                   "AND CisloSluzby = 801")),
              QStringLiteral("Qá"));
    // Index statistics as a maintained database has them: without them the
    // server plans the driver's row queries as full scans.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE "
                                   "TRIM(RDB$RELATION_NAME) IN ('REC_MM_REZERVACE', "
                                   "'REC_MM_REZDET', 'REC_MM_ROOMINGLIST') AND "
                                   "COALESCE(RDB$STATISTICS, 0) = 0")),
              QStringLiteral("0"));
}

// The whole database side of a run on the demo data, with the outcome for
// reservations of the fixed showcase.
TEST_F(DemoDatabaseTest, ARunSplitsAndRepricesTheShowcaseAsExpected)
{
    // In the showcase, groups 1, 2, 13, 14 and 16 span the turn, while groups 3 to 8 must stay out
    // of the split query.
    const QStringList groups = groupsToSplit();
    const QSet<QString> split(groups.begin(), groups.end());
    for (const char *group : {"1", "2", "13", "14", "16"})
        EXPECT_TRUE(split.contains(QLatin1String(group))) << "group " << group;
    for (const char *group : {"3", "4", "5", "6", "7", "8"})
        EXPECT_FALSE(split.contains(QLatin1String(group))) << "group " << group;

    // The order follows a run: install both procedures, add the -801 template row, split every
    // group found, and only then query what to price. That order lets the copies made by the split
    // be priced too.
    installThroughLayer();
    addFeeTemplate();
    for (const QString &group : groups)
        exec(QStringLiteral("execute procedure REC_DIZ_DeleniPobytu(%1,\"1.1.2022\")").arg(group));
    const QStringList reservations = reservationsToPrice();
    for (const QString &reservation : reservations)
        value(QStringLiteral("select OID from REC_MG_Nastaveni(%1, 801, 1)").arg(reservation));

    // Copies of the split stays: the group's reservations that arrive on the turn.
    const auto copyOf = [&](int original) {
        // A copy is a reservation numbered above 300 in the same group and room as the original.
        // MIN picks the first one, and value() shows '<null>' when there is none.
        return value(QStringLiteral("SELECT MIN(n.CisloRezervace) FROM REC_MM_REZERVACE n, "
                                    "REC_MM_REZERVACE o WHERE o.CisloRezervace = %1 AND "
                                    "n.CisloSkupiny = o.CisloSkupiny AND n.CisloRezervace > 300 "
                                    "AND n.CisloPokoje = o.CisloPokoje")
                         .arg(original));
    };
    for (int original : {1, 2, 3, 18, 19, 23, 24})
        EXPECT_NE(copyOf(original), QStringLiteral("<null>")) << "reservation " << original;
    for (int original : {4, 5, 6, 7, 8})
        EXPECT_EQ(copyOf(original), QStringLiteral("<null>")) << "reservation " << original;

    // The fee prices of one reservation in ID order, joined by spaces. For example, '50 21' means
    // the first fee was repriced and the second kept its old 21.
    const auto feePrices = [&](const QString &reservation) {
        QStringList prices;
        for (const QStringList &row :
             rows(QStringLiteral("SELECT Cena FROM REC_MM_REZDET WHERE CisloRezervace = %1 AND "
                                 "CisloSluzby = 801 ORDER BY ID")
                      .arg(reservation)))
            prices << row.first();
        return prices.join(QLatin1Char(' '));
    };
    struct Outcome {
        QString reservation;
        const char *fees;
        const char *marker;
    };
    // fees is the expected text from feePrices and marker the expected VybSluz; '<null>' means the
    // column stays null.
    const Outcome outcomes[] = {
        {QStringLiteral("1"), "21", "<null>"},  // departs on the turn now
        {copyOf(1), "21", "á"},                 // its fee line began before 2022
        {copyOf(18), "50", "á"},                // only the fee from 1.1. went along
        {QStringLiteral("6"), "50", "á"},       // arrives on the turn
        {QStringLiteral("9"), "50", "á"},       // EUR
        {QStringLiteral("11"), "21", "á"},      // fee marked 'á'
        {QStringLiteral("12"), "21", "á"},      // fee LOption null
        {QStringLiteral("13"), "50 21", "á"},   // one of two fees
        {QStringLiteral("14"), "50 50", "á"},   // a fee under each main line
        {QStringLiteral("15"), "21", "á"},      // processed before: not taken again
        {QStringLiteral("16"), "21", "<null>"}, // cancelled
        {QStringLiteral("17"), "21", "á"},      // fee invoiced
        {QStringLiteral("25"), "", "<null>"},   // no lines: no row in the join
    };
    for (const Outcome &o : outcomes) {
        SCOPED_TRACE(o.reservation.toStdString());
        EXPECT_EQ(feePrices(o.reservation), QLatin1String(o.fees));
        EXPECT_EQ(value(QStringLiteral("SELECT VybSluz FROM REC_MM_REZERVACE WHERE "
                                       "CisloRezervace = %1")
                            .arg(o.reservation)),
                  QString::fromUtf8(o.marker));
    }
    // Reservation 9 is in EUR: 50 at the selling rate 25.5 gives CenaCiz 50 / 25.5 ≈ 1.9608.
    EXPECT_NEAR(number(QStringLiteral("SELECT CenaCiz FROM REC_MM_REZDET WHERE CisloRezervace = 9 "
                                      "AND CisloSluzby = 801")),
                50 / 25.5, 1e-9);

    // A second pass finds nothing left to split or to price.
    EXPECT_TRUE(groupsToSplit().isEmpty());
    // Both queries come back empty because the split copies and the priced reservations now carry
    // the marker or are excluded.
    EXPECT_TRUE(reservationsToPrice().isEmpty());
}

struct CommandCase {
    const char *name;
    // The file path is appended as the last argument.
    QStringList arguments; // the path is appended
    bool existing;         // the file exists before
    int exitCode;
    // Matched as a substring of the merged stdout and stderr.
    const char *message; // part of what it prints
};

TEST(DemoDatabaseCommand, CreatesTheFileOrSaysWhyNot)
{
    // The macro supplies the path of the program under test.
    const QString program = QStringLiteral(VELMORA_DEMODB);
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    const CommandCase cases[] = {
        {"small database", {"-n", "30", "-s", "3"}, false, 0, "with 30 reservations (seed 3)"},
        {"long options", {"--reservations", "26", "--seed", "9"}, false, 0, "with 26 reservations"},
        {"file exists", {"-n", "30"}, true, 1, "exists already"},
        {"file replaced", {"-n", "30", "--force"}, true, 0, "with 30 reservations"},
        {"size not a number", {"-n", "many"}, false, 2, "whole number"},
        {"negative size", {"-n", "-4"}, false, 2, "whole number"},
        {"seed out of range", {"-s", "4294967296"}, false, 2, "seed"},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh directory, so a file left by an earlier case cannot turn a create
        // case into "exists already".
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kvt.fdb"));
        if (c.existing) {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            // Three bytes, checked below to show that a refused run leaves the existing file as it
            // was.
            old.write("old");
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, QStringList(c.arguments) << file);
        // Waits up to 120000 ms; a timeout fails the whole test.
        ASSERT_TRUE(process.waitForFinished(120000));
        const QString output = QString::fromUtf8(process.readAll());
        EXPECT_EQ(process.exitCode(), c.exitCode) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(c.message))) << output.toStdString();
        QFile result(file);
        // A created database must exceed 100000 bytes. A refused run on an existing file must keep
        // its 3 bytes, and any other failure must leave no file.
        if (c.exitCode == 0) {
            EXPECT_GT(result.size(), 100000);
        } else if (c.existing) {
            EXPECT_EQ(result.size(), 3) << "an existing file is left alone";
        } else {
            EXPECT_FALSE(result.exists());
        }
    }
}

} // namespace
