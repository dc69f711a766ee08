#include "app/run_estimate.h"

#include "db/database.h"
#include "db/errors.h"
#include "db/query.h"

#include <QElapsedTimer>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// A cheap query costs this many round trips (prepare, execute with its
// fetch, close) and this long on the client without a network.
constexpr double kProbeRoundTrips = 3;
constexpr double kProbeLocalMs = 0.3;
constexpr int kProbes = 5;

// The server's speed is read from a query over the rows the calls work on.
// A real call rolled back would not do: it draws numbers from the
// generators, which no rollback gives back, and locks rows the hotel system
// may hold; the preview changes nothing. So the query reads the first
// reservations with their lines, the lines linked to them and their
// services, as the calls do, and the benchmark (bench/network) fixes what a
// call costs in such reads: writing and committing cost more than reading.
constexpr int kCalibrationRows = 2000;
const char *const kCalibration =
    "select count(distinct r.CisloRezervace) from "
    "(select first 2000 CisloRezervace from REC_MM_REZERVACE order by CisloRezervace) r "
    "join REC_MM_REZDET d on d.CisloRezervace = r.CisloRezervace "
    "left join REC_MM_REZDET f on f.Link = d.ID "
    "left join CISSLUZ s on s.CisloSluzby = f.CisloSluzby";
constexpr int kCalibrations = 3;
constexpr double kQuietServerRowMs = 0.02;
// A fee call, and the split of one stay, in reservations read.
constexpr double kFeeCallRows = 40;
constexpr double kSplitStayRows = 150;

// The rest of the run, as measured in the benchmark: the statements of steps
// 1 to 6 (the server's time and their round trips, the connection's too),
// the program's own time per call (its log entries, the window), and the
// rows a walk's fetch brings at once.
constexpr double kFixedMs = 600;
constexpr double kFixedRoundTrips = 60;
constexpr double kClientMsPerCall = 0.3;
constexpr double kClientMsPerBatchedCall = 0.2;
constexpr double kRowsPerFetch = 300;
// Round trips of one call sent alone, and of one batch.
constexpr double kSplitCallTrips = 1;
constexpr double kFeeCallTrips = 2;
constexpr double kBatchTrips = 6;
// A batch takes about this long at most; the first ones are smaller (the
// sizing of the batched run).
constexpr double kBatchMs = 4000;

double Elapsed(TDatabase &database, const QString &sql, int *firstValue = nullptr)
{
    TQuery q;
    q.setName(QStringLiteral("QueryRoundTrip"));
    q.setDatabaseName(database.DatabaseName());
    q.setParamCheck(false);
    q.setSQL(sql);
    QElapsedTimer timer;
    timer.start();
    q.Open();
    if (firstValue)
        *firstValue = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return timer.nsecsElapsed() / 1e6;
}

// The quickest of count runs; the first one, which also fills the server's
// caches, is not counted.
double Quickest(TDatabase &database, const QString &sql, int count, int *firstValue = nullptr)
{
    Elapsed(database, sql, firstValue);
    double quickest = Elapsed(database, sql);
    for (int i = 1; i < count; ++i)
        quickest = std::min(quickest, Elapsed(database, sql));
    return quickest;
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

LinkMeasure MeasureLink(TDatabase &database, double countQueriesWallMs, int countQueries)
{
    LinkMeasure link;
    const double probeMs =
        Quickest(database, QStringLiteral("select 1 from rdb$database"), kProbes);
    link.roundTripMs = std::max(0.0, probeMs - kProbeLocalMs) / kProbeRoundTrips;
    try {
        int rows = 0;
        const double calibrationMs =
            Quickest(database, QString::fromLatin1(kCalibration), kCalibrations, &rows);
        if (rows > 0)
            link.serverRowMs =
                std::max(0.0, calibrationMs - probeMs) / std::min(rows, kCalibrationRows);
    } catch (const EDatabaseError &) {
        // A database that refuses the reading still gets an estimate: a
        // quiet server's.
        link.serverRowMs = kQuietServerRowMs;
    }
    link.countQueriesMs = std::max(0.0, countQueriesWallMs - countQueries * probeMs);
    return link;
}

RunEstimate EstimateRun(const LinkMeasure &link, int groups, int stays, int reservations)
{
    RunEstimate e;
    const double rt = link.roundTripMs;
    e.roundTripMs = rt;
    const int fees = reservations + stays;
    const int calls = groups + fees;
    const double splitMs = stays * kSplitStayRows * link.serverRowMs;
    const double feeMs = fees * kFeeCallRows * link.serverRowMs;
    e.serverMsPerCall = calls > 0 ? (splitMs + feeMs) / calls : 0;
    // Both runs: steps 1 to 6, the walks' opening and their fetches, and
    // the server's work of the calls.
    const double commonMs = kFixedMs + kFixedRoundTrips * rt + link.countQueriesMs +
                            calls / kRowsPerFetch * rt + splitMs + feeMs;
    e.plainSeconds = (commonMs + calls * kClientMsPerCall +
                      (groups * kSplitCallTrips + fees * kFeeCallTrips) * rt) /
                     1000;
    const double splitCallMs = groups > 0 ? splitMs / groups : 0;
    const double feeCallMs = fees > 0 ? feeMs / fees : 0;
    const double batches = Batches(groups, splitCallMs + kClientMsPerBatchedCall, rt) +
                           Batches(fees, feeCallMs + kClientMsPerBatchedCall, rt);
    e.batchedSeconds =
        (commonMs + calls * kClientMsPerBatchedCall + batches * kBatchTrips * rt) / 1000;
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
