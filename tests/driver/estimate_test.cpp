// The preview's estimate of a run's time over the link, and its advice.
#include "app/run_estimate.h"
#include "app/run_report.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A quiet server of the development machine, and one two to five times
// slower, as a loaded or a small hosted one is.
LinkMeasure Link(double roundTripMs, double serverRowMs = 0.007)
{
    LinkMeasure link;
    link.roundTripMs = roundTripMs;
    link.serverRowMs = serverRowMs;
    link.countQueriesMs = 50;
    return link;
}

TEST(RunEstimate, BatchesAreRecommendedWhereTheySaveMoreThanAMinute)
{
    struct Case {
        double roundTripMs;
        int groups, stays, reservations;
        bool recommended;
    };
    const Case cases[] = {
        {0, 1000, 1200, 3000, false},   // no link to save on
        {0.2, 1000, 1200, 3000, false}, // a hotel's own network
        {30, 0, 0, 0, false},           // nothing to walk
        {30, 10, 12, 30, false},        // a small hotel: seconds
        {30, 1000, 1200, 3000, true},   // a hosted server through a VPN
        {10, 10000, 12000, 50000, true},
        {5, 300, 400, 1500, false}, // 0.2 s saved a hundred calls: under a minute
        {5, 2000, 2500, 5000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.roundTripMs << " ms, " << c.reservations);
        const RunEstimate e = EstimateRun(Link(c.roundTripMs), c.groups, c.stays, c.reservations);
        EXPECT_EQ(e.recommendsBatches(), c.recommended)
            << e.plainSeconds << " s against " << e.batchedSeconds << " s";
        EXPECT_GT(e.batchedSeconds, 0);
        const QString advice = EstimateLines(e).join(u'\n');
        EXPECT_TRUE(advice.contains(QStringLiteral("s volbou --batch")));
        EXPECT_EQ(
            advice.contains(QStringLiteral("Doporučení: spusťte aktualizaci s volbou --batch")),
            c.recommended)
            << advice.toStdString();
    }
}

TEST(RunEstimate, TheRunOneByOneGrowsWithTheRoundTripAndTheBatchedOneHardly)
{
    const RunEstimate near = EstimateRun(Link(1), 1000, 1200, 3000);
    const RunEstimate far = EstimateRun(Link(30), 1000, 1200, 3000);
    // Every call waits for the link one by one: 30 times the round trip
    // costs many times more; in batches the server's own work dominates.
    EXPECT_GT(far.plainSeconds, 3 * near.plainSeconds);
    EXPECT_LT(far.batchedSeconds, 1.5 * near.batchedSeconds);
    EXPECT_LT(far.batchedSeconds, far.plainSeconds / 3);
    // One call waits about two round trips on average (the fee call's
    // commit): the link's part of the run is at least that.
    const double linkPart = far.plainSeconds - near.plainSeconds;
    EXPECT_GT(linkPart, 29e-3 * (1000 + 2 * (3000 + 1200)) * 0.9);
}

TEST(RunEstimate, TheServersMeasuredSpeedCountsAndTheLinkDoesNotTurnIntoServerTime)
{
    // The server four times slower: both runs take longer by the same
    // server's time, which is most of a batched run over a near link.
    const RunEstimate quiet = EstimateRun(Link(1, 0.007), 1000, 1200, 3000);
    const RunEstimate loaded = EstimateRun(Link(1, 0.028), 1000, 1200, 3000);
    EXPECT_NEAR(loaded.serverMsPerCall, 4 * quiet.serverMsPerCall, 1e-9);
    const double serverSeconds = (loaded.serverMsPerCall - quiet.serverMsPerCall) * 5200 / 1000; // 1000 splits, 4200 fee calls
    EXPECT_NEAR(loaded.plainSeconds - quiet.plainSeconds, serverSeconds, 1e-6);
    EXPECT_NEAR(loaded.batchedSeconds - quiet.batchedSeconds, serverSeconds, 0.05 * serverSeconds);
    EXPECT_GT(loaded.batchedSeconds, 2 * quiet.batchedSeconds);

    // A far link with the same server: the server's time per call stays.
    const RunEstimate far = EstimateRun(Link(30, 0.007), 1000, 1200, 3000);
    EXPECT_DOUBLE_EQ(far.serverMsPerCall, quiet.serverMsPerCall);
    EXPECT_DOUBLE_EQ(far.roundTripMs, 30);
}

TEST(RunEstimate, TheWalksOpeningIsPaidOnceByEitherRun)
{
    // A large table the walks scan: the count queries took 2 s, and so
    // does opening the walks; batches do not save it.
    LinkMeasure slowCounts = Link(10);
    slowCounts.countQueriesMs = 2000;
    const RunEstimate fast = EstimateRun(Link(10), 100, 120, 300);
    const RunEstimate slow = EstimateRun(slowCounts, 100, 120, 300);
    EXPECT_NEAR(slow.plainSeconds - fast.plainSeconds, 1.95, 1e-6);
    EXPECT_NEAR(slow.batchedSeconds - fast.batchedSeconds, 1.95, 1e-6);
}

TEST(RunEstimate, ThePreviewsJsonObjectCarriesItAndARunsDoesNot)
{
    RunReport preview;
    preview.mode = QStringLiteral("preview");
    preview.estimate = EstimateRun(Link(30.456), 1000, 1200, 3000);
    const QJsonObject o = QJsonDocument::fromJson(RunReportJson(preview)).object();
    EXPECT_DOUBLE_EQ(o.value("round_trip_ms").toDouble(), 30.46);
    EXPECT_NEAR(o.value("estimated_seconds").toDouble(), preview.estimate->plainSeconds, 0.05);
    EXPECT_NEAR(o.value("estimated_batched_seconds").toDouble(),
                preview.estimate->batchedSeconds, 0.05);
    EXPECT_NEAR(o.value("server_ms_per_call").toDouble(), preview.estimate->serverMsPerCall,
                0.005);
    EXPECT_EQ(o.value("batch_recommended"), QJsonValue(true));

    const QJsonObject run = QJsonDocument::fromJson(RunReportJson(RunReport{})).object();
    for (const char *key : {"round_trip_ms", "server_ms_per_call", "estimated_seconds",
                            "estimated_batched_seconds", "batch_recommended"}) {
        EXPECT_TRUE(run.contains(QLatin1String(key))) << key;
        EXPECT_TRUE(run.value(QLatin1String(key)).isNull()) << key;
    }
}

} // namespace
