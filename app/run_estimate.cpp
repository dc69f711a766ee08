#include "app/run_estimate.h"

#include "db/database.h"
#include "db/errors.h"
#include "db/query.h"

#include <QElapsedTimer>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The link is timed with a statement of the fee call's own kind: a select
// sent with its text and vouched for to give one row, which waits for its
// execution and for the commit of its work. So it waits on the link as a
// call does, whatever the protocol makes of it; a round trip is half of it.
const char *const kCallProbe = "select cast(1 as integer) as OID from rdb$database";
constexpr double kCallProbeLocalMs = 0.2; // without a network
constexpr int kProbes = 5;
// The calibration and the count queries are timed against a prepared select
// of one row.
const char *const kPreparedProbe = "select 1 from rdb$database";

// The server's speed is read from a query over the rows the calls work on.
// A real call rolled back would not do: it draws numbers from the
// generators, which no rollback gives back, and locks rows the hotel system
// may hold; the preview changes nothing. So the query reads the first
// reservations with their lines, the lines linked to them and their
// services, as the calls do, and the benchmark (bench/network) fixes what a
// call costs in such reads: writing and committing cost more than reading.
// Read for the first 500 and the first 2,000 reservations: both wait on the
// link alike, so their difference is the server's. Each is sent as one
// request vouched for to give one row, so the link's share is the same
// number of round trips every time, and its jitter stays out of the
// difference.
constexpr int kCalibrationRows = 2000;
constexpr int kCalibrationBaseRows = 500;
QString Calibration(int rows)
{
    return QStringLiteral(
               "select cast(count(distinct r.CisloRezervace) as integer) as OID from "
               "(select first %1 CisloRezervace from REC_MM_REZERVACE order by CisloRezervace) r "
               "join REC_MM_REZDET d on d.CisloRezervace = r.CisloRezervace "
               "left join REC_MM_REZDET f on f.Link = d.ID "
               "left join CISSLUZ s on s.CisloSluzby = f.CisloSluzby")
        .arg(rows);
}
constexpr int kCalibrations = 5;
constexpr double kQuietServerRowMs = 0.007;
// A fee call, and the split of one stay, in reservations read: fitted on
// the development machine (a quiet one: 0.007 ms a reservation read, 0.9 ms
// a fee call, 2.6 ms a stay split, the program's own part included).
constexpr double kFeeCallRows = 120;
constexpr double kSplitStayRows = 370;

// The rest of the run, as measured in the benchmark: the statements of steps
// 1 to 6 and 8 with the connection (the server's time and their round
// trips), and the program's own time per call (its log entries, the window).
constexpr double kFixedMs = 200;
constexpr double kFixedRoundTrips = 60;
constexpr double kClientMsPerCall = 0.1;
// Round trips of one call sent alone (the split's execution; the fee
// call's, with its commit), with the walk's fetches and what a round trip
// of the run costs beyond the probe's quickest, and those of one batch with
// its fetches.
constexpr double kSplitCallTrips = 1.1;
constexpr double kFeeCallTrips = 2.2;
constexpr double kBatchTrips = 8;
// A batch takes about this long at most; the first ones are smaller (the
// sizing of the batched run).
constexpr double kBatchMs = 4000;

double Elapsed(TDatabase &database, const QString &sql, bool known = false,
               int *firstValue = nullptr)
{
    TQuery q;
    q.setName(QStringLiteral("QueryRoundTrip"));
    q.setDatabaseName(database.DatabaseName());
    q.setParamCheck(false);
    q.setSQL(sql);
    if (known) {
        engine::FieldDesc oid;
        oid.name = "OID";
        oid.type = engine::FieldType::Integer;
        q.setKnownResult(std::vector<engine::FieldDesc>{oid});
    }
    QElapsedTimer timer;
    timer.start();
    q.Open();
    if (firstValue)
        *firstValue = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return timer.nsecsElapsed() / 1e6;
}

// The quickest of a few runs of sql; the first one, which also fills the
// server's caches, is not counted.
double Quickest(TDatabase &database, const QString &sql, bool known)
{
    Elapsed(database, sql, known);
    double quickest = Elapsed(database, sql, known);
    for (int i = 1; i < kProbes; ++i)
        quickest = std::min(quickest, Elapsed(database, sql, known));
    return quickest;
}

double Middle(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The server's own time per reservation read: the middle of a few
// differences between the two readings, since a server that other work
// keeps busy is slower for the run's calls too, which the quickest would
// hide, while a reading that waited once more on the link (the connection's
// transaction renewed) is left aside. Where the database holds too few
// reservations for two readings, the larger less linkMs, the quickest
// prepared select of one row.
double ServerRowMs(TDatabase &database, double linkMs)
{
    const QString base = Calibration(kCalibrationBaseRows);
    const QString full = Calibration(kCalibrationRows);
    int baseRows = 0, fullRows = 0;
    Elapsed(database, base, true, &baseRows);
    Elapsed(database, full, true, &fullRows);
    if (fullRows <= 0)
        return 0;
    std::vector<double> differences, fulls;
    for (int i = 0; i < kCalibrations; ++i) {
        const double baseMs = Elapsed(database, base, true);
        fulls.push_back(Elapsed(database, full, true));
        differences.push_back(fulls.back() - baseMs);
    }
    if (fullRows - baseRows >= kCalibrationBaseRows)
        return std::max(0.0, Middle(differences)) / (fullRows - baseRows);
    return std::max(0.0, Middle(fulls) - linkMs) / fullRows;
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
    const double callMs = Quickest(database, QString::fromLatin1(kCallProbe), true);
    link.roundTripMs = std::max(0.0, callMs - kCallProbeLocalMs) / 2;
    const double preparedMs = Quickest(database, QString::fromLatin1(kPreparedProbe), false);
    try {
        link.serverRowMs = ServerRowMs(database, preparedMs);
    } catch (const EDatabaseError &) {
        // A database that refuses the reading still gets an estimate: a
        // quiet server's.
        link.serverRowMs = kQuietServerRowMs;
    }
    // A count query is a prepared select of one row too.
    link.countQueriesMs = std::max(0.0, countQueriesWallMs - countQueries * preparedMs);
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
    // Both runs: the statements around step 7, opening the walks (as long
    // as the preview's count queries over the same rows), the calls' work.
    const double commonMs = kFixedMs + kFixedRoundTrips * rt + link.countQueriesMs + splitMs +
                            feeMs + calls * kClientMsPerCall;
    e.plainSeconds =
        (commonMs + (groups * kSplitCallTrips + fees * kFeeCallTrips) * rt) / 1000;
    const double splitCallMs = groups > 0 ? splitMs / groups + kClientMsPerCall : 0;
    const double feeCallMs = fees > 0 ? feeMs / fees + kClientMsPerCall : 0;
    const double batches = Batches(groups, splitCallMs, rt) + Batches(fees, feeCallMs, rt);
    e.batchedSeconds = (commonMs + batches * kBatchTrips * rt) / 1000;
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
