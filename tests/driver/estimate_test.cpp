// The preview's estimate of a run's time over the link, and its advice.
#include "app/run_estimate.h"

#include <gtest/gtest.h>

namespace {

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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.roundTripMs << " ms, " << c.reservations);
        const RunEstimate e = EstimateRun(c.roundTripMs, c.groups, c.stays, c.reservations);
        EXPECT_EQ(e.recommendsBatches(), c.recommended);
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
    const RunEstimate near = EstimateRun(1, 1000, 1200, 3000);
    const RunEstimate far = EstimateRun(30, 1000, 1200, 3000);
    // Every call waits for the link one by one: 30 times the round trip
    // costs many times more; in batches the server's own work dominates.
    EXPECT_GT(far.plainSeconds, 3 * near.plainSeconds);
    EXPECT_LT(far.batchedSeconds, 1.5 * near.batchedSeconds);
    EXPECT_LT(far.batchedSeconds, far.plainSeconds / 3);
}

} // namespace
