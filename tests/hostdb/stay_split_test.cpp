/*
 * Tests REC_DIZ_DeleniPobytu, which splits a group's reservations that strictly span a date into
 * the old reservation, now ending on that date, and a new copy starting on it. StaySplitTest
 * installs the procedures in SetUp, so every test starts with them in place. split() sends the
 * call as the run does, and reservationsOf() reads a group's reservations in number order; this
 * puts the copy, whose number comes from a generator at 1000, after the fixtures' small numbers.
 * Each test inserts its fixture rows, splits, and then compares reservations, lines, rooming list
 * or generators.
 */
#include "tests/hostdb/host_fixture.h"

namespace {

class StaySplitTest : public HostDatabaseTest {
protected:
    // The base SetUp must run first, as it builds the database that the install writes into.
    void SetUp() override
    {
        HostDatabaseTest::SetUp();
        installThroughLayer();
    }

    void split(int group, const QString &date = QStringLiteral("1.1.2022"))
    {
        // The call as the run sends it: the date as a text in double quotes.
        exec(QStringLiteral("execute procedure REC_DIZ_DeleniPobytu(%1,\"%2\")")
                 .arg(group)
                 .arg(date));
    }

    QList<QStringList> reservationsOf(int group)
    {
        // Columns come back in the order number, arrival, departure, status, and the tests index
        // them by those positions 0 to 3.
        return rows(QStringLiteral("SELECT CisloRezervace, DatumPrijezd, DatumOdjezd, Status "
                                   "FROM REC_MM_REZERVACE WHERE CisloSkupiny = %1 "
                                   "ORDER BY CisloRezervace")
                        .arg(group));
    }
};

// The status and room fields let the cancelled and waiting cases differ only in values the
// procedure is expected to ignore.
struct SpanCase {
    const char *name;
    const char *arrival;
    const char *departure;
    int status;
    const char *room;
    bool invoiced; // every line has MarkovanoDo
    bool split;
};

// Only strictly spanning stays are split, and the procedure itself filters on
// nothing else: status 8, '#WAIT#' and invoiced lines are the driver's business.
TEST_F(StaySplitTest, SplitsExactlyTheStaysThatStrictlySpanTheDate)
{
    // Each case gets its own group, numbered 1 to 9 in array order, with one reservation and one
    // main line of the same dates. Arriving or departing on the date itself is no split: a stay
    // from 28.12.2021 to 1.1.2022 has no night after the date.
    const SpanCase cases[] = {
        {"spans", "28.12.2021", "3.1.2022", 1, "101", false, true},
        {"spans by one night each side", "31.12.2021", "2.1.2022", 1, "101", false, true},
        {"arrives on the date", "1.1.2022", "5.1.2022", 1, "101", false, false},
        {"departs on the date", "28.12.2021", "1.1.2022", 1, "101", false, false},
        {"lies before", "20.12.2021", "24.12.2021", 1, "101", false, false},
        {"lies after", "10.1.2022", "14.1.2022", 1, "101", false, false},
        {"cancelled (status 8)", "30.12.2021", "2.1.2022", 8, "101", false, true},
        {"waiting for a room", "30.12.2021", "2.1.2022", 6, "#WAIT#", false, true},
        {"lines invoiced", "30.12.2021", "2.1.2022", 1, "101", true, true},
    };
    int group = 0;
    for (const SpanCase &c : cases) {
        ++group;
        addReservation(
            Reservation(group, group, QLatin1String(c.arrival), QLatin1String(c.departure))
                .withStatus(c.status)
                .inRoom(QLatin1String(c.room)));
        // Line ids are group * 10, so the nine cases never clash.
        Line line(group * 10, group, 0, QLatin1String(c.arrival), QLatin1String(c.departure));
        if (c.invoiced)
            line.invoicedUntilDate(QLatin1String(c.departure));
        addLine(line);
    }
    // All nine groups exist before the first split, so a split that reached into another group
    // would change that group's row count and fail its own case.
    group = 0;
    for (const SpanCase &c : cases) {
        ++group;
        SCOPED_TRACE(c.name);
        split(group);
        const auto result = reservationsOf(group);
        // In a split group the copy has the higher number and so comes second.
        ASSERT_EQ(result.size(), c.split ? 2 : 1);
        if (c.split) {
            EXPECT_EQ(result[0][2], QStringLiteral("1.1.2022")) << "old reservation departs on it";
            EXPECT_EQ(result[1][1], QStringLiteral("1.1.2022")) << "new reservation arrives on it";
            EXPECT_EQ(result[1][2], QLatin1String(c.departure));
        } else {
            EXPECT_EQ(result[0][1], QLatin1String(c.arrival));
            EXPECT_EQ(result[0][2], QLatin1String(c.departure));
        }
    }
}

// Every column the copy takes over, with those that the split itself sets.
const char *const kCopiedColumns =
    "CisloSkupiny, Status, DatumOdjezd, TypPokoje, CisloPokoje, Mobilni, PocetOsob, Options, "
    "JmenoSkupiny, SeznamHostu, Info, Cena, CenaUbyt, Mena, Priorita, CisloCeniku, CenaDle, "
    "Refresh, CasPrijezdu, CasOdjezdu, VybaveniPokoje, CisloPokladny, Navazuje, Predchazi, "
    "CENACIZ, KURZ, REC_DUZP, PUVTYP, SKUTTYP, STUTUR, LinkCisloPokoje, PocetOsobUK, VybSluz, "
    "POHLAVI, EXTERNALID, D1, D2, D3";

TEST_F(StaySplitTest, CopiesTheReservationWithFreshNumbersAndItsOwnDates)
{
    // The UPDATE below gives the copied columns distinct values, so a column that the copy drops
    // or mixes up shows as a mismatch.
    addReservation(Reservation(7, 70, QStringLiteral("28.12.2021"), QStringLiteral("3.1.2022"))
                       .withServices(QStringLiteral("SNá")));
    exec(QStringLiteral(
        "UPDATE REC_MM_REZERVACE SET Mobilni = '+420 601 000 007', Options = 'NX', Info = "
        "'Pozdní příjezd', Cena = 9000, CENACIZ = 362.03, KURZ = 24.86, Mena = 'EUR', Priorita = "
        "2, CisloCeniku = 4, Refresh = 1, CasPrijezdu = '18:30', CasOdjezdu = '10:00', "
        "VybaveniPokoje = 'Balkon', CisloPokladny = 3, Navazuje = 5, Predchazi = 6, REC_DUZP = "
        "'3.1.2022', PUVTYP = 'DBL', SKUTTYP = 'TWN', STUTUR = 'CK', LinkCisloPokoje = '102', "
        "PocetOsobUK = 1, POHLAVI = 'Z', EXTERNALID = 'WEB-7', D1 = 'a', D2 = 'b', D3 = 'c' "
        "WHERE CisloRezervace = 7"));
    // The stay generator is read before the split so the copy's CisloPobytu can be checked as
    // exactly one more.
    const int stays = generator("REC_MM_RezervacePobyt");
    split(70);

    const auto numbers = rows(QStringLiteral("SELECT CisloRezervace, CisloPobytu, DatumPrijezd, "
                                             "Poznamka FROM REC_MM_REZERVACE WHERE CisloSkupiny = "
                                             "70 ORDER BY CisloRezervace"));
    ASSERT_EQ(numbers.size(), 2);
    // The old row keeps its numbers and arrival, and its Poznamka is not carried into the copy.
    EXPECT_EQ(numbers[0], (QStringList{"7", "7", "28.12.2021", "jen originál"}));
    // The copy's number equals the generator's current value, so this split drew the last number.
    EXPECT_EQ(numbers[1][0], QString::number(generator("REC_MM_Rezervace")));
    EXPECT_EQ(numbers[1][1], QString::number(stays + 1)) << "a stay number of its own";
    EXPECT_EQ(numbers[1][2], QStringLiteral("1.1.2022"));
    EXPECT_EQ(numbers[1][3], QStringLiteral("<null>")) << "columns not copied take their default";

    const auto copied = rows(QStringLiteral("SELECT %1 FROM REC_MM_REZERVACE WHERE CisloSkupiny "
                                            "= 70 ORDER BY CisloRezervace")
                                 .arg(QLatin1String(kCopiedColumns)));
    ASSERT_EQ(copied.size(), 2);
    // Splitting the same text on ", " gives the column names in SELECT order, so index i of a row
    // matches columns[i].
    const QStringList columns = QString::fromLatin1(kCopiedColumns).split(QStringLiteral(", "));
    for (int i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(columns[i].toStdString());
        // Only DatumOdjezd, Status and CenaDle are set by the split. Every other column must be
        // equal in the old row and the copy.
        if (columns[i] == QLatin1String("DatumOdjezd")) {
            EXPECT_EQ(copied[0][i], QStringLiteral("1.1.2022"));
            EXPECT_EQ(copied[1][i], QStringLiteral("3.1.2022"));
        } else if (columns[i] == QLatin1String("Status")) {
            EXPECT_EQ(copied[0][i], QStringLiteral("10")) << "the server's clock is past 2022";
            EXPECT_EQ(copied[1][i], QStringLiteral("1"));
        } else if (columns[i] == QLatin1String("CenaDle")) {
            EXPECT_EQ(copied[0][i], QStringLiteral("3"));
            EXPECT_EQ(copied[1][i], QStringLiteral("3")) << "copied after the old one was set";
        } else {
            EXPECT_EQ(copied[1][i], copied[0][i]);
        }
    }
    // Checked separately because the equality above would also pass if both rows had lost the
    // value.
    EXPECT_EQ(copied[1][columns.indexOf(QStringLiteral("VybSluz"))], QStringLiteral("SNá"));
}

TEST_F(StaySplitTest, CopiesTheLinesThatReachPastTheDateUnderTheCopiedMainLine)
{
    // Reservation 8 runs from 26.12.2021 to 5.1.2022 and spans the date. Of its nine lines, the
    // copy must get exactly four: 803, its linked 805 and 806, and 808.
    addReservation(Reservation(8, 80, QStringLiteral("26.12.2021"), QStringLiteral("5.1.2022")));
    // Main line A ends before the date: neither it nor its fee goes along.
    addLine(Line(801, 8, 0, QStringLiteral("26.12.2021"), QStringLiteral("29.12.2021")));
    addLine(Line(802, 8, 801, QStringLiteral("26.12.2021"), QStringLiteral("29.12.2021"))
                .ofService(801, QStringLiteral("Q"))
                .pricedAt(21));
    // Main line B (invoiced) reaches past it: it goes along with the linked
    // lines that do too, but not with those that end on the 31st or on the date.
    addLine(Line(803, 8, 0, QStringLiteral("29.12.2021"), QStringLiteral("5.1.2022"))
                .invoicedUntilDate(QStringLiteral("31.12.2021"))
                .inCurrencies(QStringLiteral("EUR"), 24.86, QStringLiteral("CZK"), 1));
    addLine(Line(804, 8, 803, QStringLiteral("29.12.2021"), QStringLiteral("31.12.2021"))
                .ofService(801, QStringLiteral("Q"))
                .pricedAt(21));
    addLine(Line(805, 8, 803, QStringLiteral("1.1.2022"), QStringLiteral("5.1.2022"))
                .ofService(801, QStringLiteral("Qá"))
                .pricedAt(21));
    addLine(Line(806, 8, 803, QStringLiteral("29.12.2021"), QStringLiteral("5.1.2022"))
                .ofService(110, QStringLiteral("S"))
                .pricedAt(250));
    addLine(Line(809, 8, 803, QStringLiteral("29.12.2021"), QStringLiteral("1.1.2022"))
                .ofService(200, QStringLiteral("P"))
                .pricedAt(350));
    // A main line with a null link ends on the date itself: stays behind.
    addLine(Line(807, 8, std::nullopt, QStringLiteral("29.12.2021"), QStringLiteral("1.1.2022")));
    // A main line with a null link that reaches past it goes along, link and all.
    addLine(Line(808, 8, std::nullopt, QStringLiteral("30.12.2021"), QStringLiteral("4.1.2022"))
                .pricedAt(600));

    split(80);
    const int copy = value(QStringLiteral("SELECT MAX(CisloRezervace) FROM REC_MM_REZERVACE "
                                          "WHERE CisloSkupiny = 80"))
                         .toInt();
    ASSERT_NE(copy, 8);
    const auto lines = rows(
        QStringLiteral("SELECT ID, Link, PocetPeriod, DatumOD, DatumDO, CisloSluzby, LOption, "
                       "Mena, MenaMas, Cena, Luzko, MarkovanoDo, KodRastru, CisloKlienta, Nazev "
                       "FROM REC_MM_REZDET WHERE CisloRezervace = %1 ORDER BY ID")
            .arg(copy));
    // In ID order the test expects the copy of 803 first, then its two linked lines, then the copy
    // of 808, so the procedure must draw IDs in that order.
    ASSERT_EQ(lines.size(), 4);
    const QString mainB = lines[0][0];
    EXPECT_GT(mainB.toInt(), 1000) << "IDs come from the generator";
    // Main line B: link kept, length in days, Luzko and MarkovanoDo left to their defaults.
    EXPECT_EQ(lines[0].mid(1),
              (QStringList{"0", "7", "29.12.2021", "5.1.2022", "100", "U", "EUR", "CZK", "1800",
                           "0", "<null>", "K803", "77", "Řádek 803"}));
    // Its linked lines that end after the date, in the order the server gave them.
    QStringList linked{lines[1][5] + lines[1][6], lines[2][5] + lines[2][6]};
    // Sorting on service plus option makes the check independent of how the two linked copies were
    // ordered.
    linked.sort();
    EXPECT_EQ(linked, (QStringList{"110S", "801Qá"}));
    for (int i : {1, 2}) {
        EXPECT_EQ(lines[i][1], mainB) << "linked to the copied main line";
        EXPECT_EQ(lines[i][2], lines[i][3] == QLatin1String("1.1.2022") ? "4" : "7");
    }
    // The copy of 808 keeps its null link and has 5 nights. Afterwards, nine rows of reservation 8
    // still having PocetPeriod 99 shows that no original line was rewritten.
    EXPECT_EQ(lines[3].mid(1, 5), (QStringList{"<null>", "5", "30.12.2021", "4.1.2022", "100"}));

    // The old reservation's lines are left as they were.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM REC_MM_REZDET WHERE CisloRezervace = 8 "
                                   "AND PocetPeriod = 99")),
              QStringLiteral("9"));
}

TEST_F(StaySplitTest, CopiesTheRoomingList)
{
    addReservation(Reservation(9, 90, QStringLiteral("30.12.2021"), QStringLiteral("2.1.2022")));
    // Two guests in beds 1 and 2; each one should be copied under the new reservation.
    addGuest(901, 9, 5001, 1);
    addGuest(902, 9, 5002, 2);
    split(90);
    // Sorting by reservation and then by client puts the copies, under the higher reservation
    // number, at rows 2 and 3, matching rows 0 and 1.
    const auto guests =
        rows(QStringLiteral("SELECT g.ID, g.CisloRezervace, g.CisloKlienta, g.Luzko, "
                            "g.TridaKlienta, g.Cenik, g.Prijezd FROM REC_MM_RoomingList g ORDER "
                            "BY g.CisloRezervace, g.CisloKlienta"));
    ASSERT_EQ(guests.size(), 4);
    const QString copy = value(QStringLiteral("SELECT MAX(CisloRezervace) FROM REC_MM_REZERVACE"));
    for (int i : {2, 3}) {
        EXPECT_GT(guests[i][0].toInt(), 1000);
        EXPECT_EQ(guests[i][1], copy);
        // mid(2, 4) compares CisloKlienta, Luzko, TridaKlienta and Cenik.
        EXPECT_EQ(guests[i].mid(2, 4), guests[i - 2].mid(2, 4));
        EXPECT_EQ(guests[i][6], QStringLiteral("0")) << "other columns take their default";
    }
}

TEST_F(StaySplitTest, ASecondCallChangesNothingAndDrawsNoNumber)
{
    // Reservation 2 arrives on the date and is never split, so after the first call group 10 holds
    // three reservations: 1, its copy and 2.
    addReservation(Reservation(1, 10, QStringLiteral("28.12.2021"), QStringLiteral("3.1.2022")));
    addReservation(Reservation(2, 10, QStringLiteral("1.1.2022"), QStringLiteral("3.1.2022")));
    addLine(Line(11, 1, 0, QStringLiteral("28.12.2021"), QStringLiteral("3.1.2022")));
    addGuest(12, 1, 5001, 1);
    split(10);
    const auto snapshot = [&] {
        return QStringList{
            value(QStringLiteral("SELECT COUNT(*) FROM REC_MM_REZERVACE")),
            value(QStringLiteral("SELECT COUNT(*) FROM REC_MM_REZDET")),
            value(QStringLiteral("SELECT COUNT(*) FROM REC_MM_RoomingList")),
            value(QStringLiteral("SELECT COUNT(*) FROM TMP_SEM_TABLESYNCH")),
            QString::number(generator("REC_MM_Rezervace")),
            QString::number(generator("REC_MM_RezervacePobyt")),
            QString::number(generator("REC_MM_RezDet")),
            QString::number(generator("REC_MM_RoomingList_Gen")),
        };
    };
    const QStringList afterFirst = snapshot();
    // The expected counts are one line and its copy, one guest and its copy, and no row left
    // behind in TMP_SEM_TABLESYNCH.
    EXPECT_EQ(afterFirst.mid(0, 4), (QStringList{"3", "2", "2", "0"}));
    const auto reservations = reservationsOf(10);
    // After the first call, reservation 1 departs on 1.1.2022 and its copy arrives on it, so
    // nothing spans the date any more. Equal generator values then show that the second call drew
    // no number.
    split(10);
    EXPECT_EQ(snapshot(), afterFirst);
    EXPECT_EQ(reservationsOf(10), reservations);
}

struct ClockCase {
    const char *name;
    const char *date;    // the split date
    const char *arrival; // of a stay spanning it
    const char *departure;
    int status;
    int oldStatus; // after the split
    int newStatus;
};

// The server's clock is past 2022 and far before 2100.
TEST_F(StaySplitTest, StatusFollowsWhetherTheServerClockHasPassedTheDate)
{
    // With the past date, the old row becomes 10 for both status 6 and status 1, and the copy
    // keeps the original status. With the future date, the old row keeps its status; a tentative 6
    // gives the copy 0, while 1 and 8 carry over unchanged.
    const ClockCase cases[] = {
        {"past date, tentative", "1.1.2022", "30.12.2021", "2.1.2022", 6, 10, 6},
        {"past date, confirmed", "1.1.2022", "30.12.2021", "2.1.2022", 1, 10, 1},
        {"future date, tentative", "1.1.2100", "30.12.2099", "2.1.2100", 6, 6, 0},
        {"future date, confirmed", "1.1.2100", "30.12.2099", "2.1.2100", 1, 1, 1},
        {"future date, cancelled", "1.1.2100", "30.12.2099", "2.1.2100", 8, 8, 8},
    };
    int group = 0;
    for (const ClockCase &c : cases) {
        SCOPED_TRACE(c.name);
        ++group;
        // No lines are added here, so the status rule is checked on the reservation alone.
        addReservation(
            Reservation(group, group, QLatin1String(c.arrival), QLatin1String(c.departure))
                .withStatus(c.status));
        split(group, QLatin1String(c.date));
        const auto result = reservationsOf(group);
        ASSERT_EQ(result.size(), 2);
        EXPECT_EQ(result[0][3], QString::number(c.oldStatus));
        EXPECT_EQ(result[1][3], QString::number(c.newStatus));
    }
}

TEST_F(StaySplitTest, SplitsEverySpanningStayOfTheGroupAndNoOtherGroup)
{
    // Group 20 has two spanning stays, one of them cancelled and waiting, plus one stay before the
    // date. Each spanning stay gets a copy, giving five rows, while group 21's stay with the same
    // dates is left alone.
    addReservation(Reservation(1, 20, QStringLiteral("28.12.2021"), QStringLiteral("3.1.2022")));
    addReservation(Reservation(2, 20, QStringLiteral("31.12.2021"), QStringLiteral("2.1.2022"))
                       .withStatus(8)
                       .inRoom(QStringLiteral("#WAIT#")));
    addReservation(Reservation(3, 20, QStringLiteral("20.12.2021"), QStringLiteral("22.12.2021")));
    addReservation(Reservation(4, 21, QStringLiteral("28.12.2021"), QStringLiteral("3.1.2022")));
    split(20);
    EXPECT_EQ(reservationsOf(20).size(), 5);
    EXPECT_EQ(reservationsOf(21).size(), 1);
}

} // namespace
