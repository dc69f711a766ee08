#include "app/run_estimate.h"

#include "db/database.h"
#include "db/query.h"

#include <QElapsedTimer>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// What a cheap query costs: round trips on the wire, and the milliseconds
// the client and server spend on it without a network.
constexpr double kProbeRoundTrips = 3;
constexpr double kProbeLocalMs = 0.3;
constexpr int kProbes = 5;

// The run as measured on the development machine (bench/network): the
// statements of steps 1 to 6 and the walks' queries, and what the server
// spends on a row call (most of it the commit).
constexpr double kFixedRoundTrips = 40;
constexpr double kFixedMs = 800;
constexpr double kSplitCallMs = 16;
constexpr double kFeeCallMs = 5;
// Round trips of one call sent alone, and of one batch with its markers.
constexpr double kSplitCallTrips = 1.1;
constexpr double kFeeCallTrips = 2.2;
constexpr double kBatchTrips = 6;
// A batch takes about this long at most; the first ones are smaller.
constexpr double kBatchMs = 4000;

double ProbeMs(TDatabase &database)
{
    TQuery q;
    q.setName(QStringLiteral("QueryRoundTrip"));
    q.setDatabaseName(database.DatabaseName());
    q.setParamCheck(false);
    q.setSQL(QStringLiteral("select 1 from rdb$database"));
    QElapsedTimer timer;
    timer.start();
    q.Open();
    q.Close();
    return timer.nsecsElapsed() / 1e6;
}

// Batches a phase of calls takes: they grow fourfold from 100 up to a few
// seconds each.
double Batches(int calls, double callMs, double roundTripMs)
{
    if (calls <= 0)
        return 0;
    double batches = 0;
    double size = 100;
    for (double left = calls; left > 0; left -= size) {
        ++batches;
        const double fit = kBatchMs / (callMs + kBatchTrips * roundTripMs / size);
        size = std::clamp(std::min(fit, 4 * size), 10.0, 1000.0);
    }
    return batches;
}

QString Duration(double seconds)
{
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    if (seconds < 90)
        return QStringLiteral("%1 s").arg(std::lround(seconds));
    return QStringLiteral("%1 min").arg(czech.toString(seconds / 60, 'f', 1));
}

} // namespace

double MeasureRoundTripMs(TDatabase &database)
{
    ProbeMs(database); // the first one also prepares the server's caches
    double quickest = ProbeMs(database);
    for (int i = 1; i < kProbes; ++i)
        quickest = std::min(quickest, ProbeMs(database));
    return std::max(0.0, quickest - kProbeLocalMs) / kProbeRoundTrips;
}

RunEstimate EstimateRun(double roundTripMs, int groups, int stays, int reservations)
{
    RunEstimate e;
    e.roundTripMs = roundTripMs;
    const int fees = reservations + stays;
    const double fixedMs = kFixedMs + kFixedRoundTrips * roundTripMs;
    const double workMs = groups * kSplitCallMs + fees * kFeeCallMs;
    e.plainSeconds =
        (fixedMs + workMs + (groups * kSplitCallTrips + fees * kFeeCallTrips) * roundTripMs) / 1000;
    const double batches =
        Batches(groups, kSplitCallMs, roundTripMs) + Batches(fees, kFeeCallMs, roundTripMs);
    e.batchedSeconds = (fixedMs + workMs + batches * kBatchTrips * roundTripMs) / 1000;
    return e;
}

QStringList EstimateLines(const RunEstimate &e)
{
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    QStringList lines;
    lines << QStringLiteral("Odezva spojení se serverem: %1 ms")
                 .arg(czech.toString(e.roundTripMs, 'f', 1));
    lines << QStringLiteral("Odhad doby aktualizace: %1 po jednom příkazu, %2 s volbou --batch")
                 .arg(Duration(e.plainSeconds), Duration(e.batchedSeconds));
    if (e.recommendsBatches())
        lines << QStringLiteral("Doporučení: spusťte aktualizaci s volbou --batch (ušetří asi %1)")
                     .arg(Duration(e.plainSeconds - e.batchedSeconds));
    return lines;
}
