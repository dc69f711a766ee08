#include "tests/hostdb/host_fixture.h"

namespace {

class StaySplitTest : public HostDatabaseTest {
protected:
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
        return rows(QStringLiteral("SELECT CisloRezervace, DatumPrijezd, DatumOdjezd, Status "
                                   "FROM REC_MM_REZERVACE WHERE CisloSkupiny = %1 "
                                   "ORDER BY CisloRezervace")
                        .arg(group));
    }
};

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
        Line line(group * 10, group, 0, QLatin1String(c.arrival), QLatin1String(c.departure));
        if (c.invoiced)
            line.invoicedUntilDate(QLatin1String(c.departure));
        addLine(line);
    }
    group = 0;
    for (const SpanCase &c : cases) {
        ++group;
        SCOPED_TRACE(c.name);
        split(group);
        const auto result = reservationsOf(group);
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
} // namespace
