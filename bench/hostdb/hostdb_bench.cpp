// Creating demo databases of benchmark size, and the cost of one call of
// each procedure on them. Run: build/bench/hostdb/hostdb_bench
// (--benchmark_filter=Create/100000 for the largest database alone).
#include "hostdb/bulkloader.h"
#include "hostdb/hostdatabase.h"
#include "hostdb/isql.h"
#include "sql/procedures.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void Create(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    for (auto _ : state) {
        QFile::remove(path);
        QString error;
        if (!createDemoDatabase(path, DemoOptions{int(state.range(0)), 11}, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.counters["reservations"] = double(state.range(0));
}
BENCHMARK(Create)->Arg(1000)->Arg(20000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

// One database per size, with the procedures and the fee template installed.
QString preparedDatabase(int reservations, QTemporaryDir &dir, QString *error)
{
    const QString path = dir.filePath(QStringLiteral("calls.fdb"));
    if (!createDemoDatabase(path, DemoOptions{reservations, 11}, error))
        return {};
    QString script = procedureIsqlScript(HostProcedure::RecDizDeleniPobytu) +
                     procedureIsqlScript(HostProcedure::RecMgNastaveni);
    script += QStringLiteral(
        "INSERT INTO CISSLUZ (CisloSluzby, NazevSluzby, Cena, LOption) SELECT -CisloSluzby, "
        "NazevSluzby, 50, LOption FROM CISSLUZ WHERE CisloSluzby = 801;\nCOMMIT;\n");
    const IsqlResult result = runIsql(script, path);
    if (!result.ok) {
        *error = result.error;
        return {};
    }
    return path;
}

// Calls in one transaction: what a call costs on the server, without the
// commit the update run adds to every statement.
void SplitGroup(benchmark::State &state)
{
    QTemporaryDir dir;
    QString error;
    const QString path = preparedDatabase(int(state.range(0)), dir, &error);
    BulkLoader loader;
    const int call =
        path.isEmpty() || !loader.open(path)
            ? -1
            : loader.prepare(QStringLiteral("EXECUTE PROCEDURE REC_DIZ_DeleniPobytu(?, ?)"));
    if (call < 0) {
        state.SkipWithError((error + loader.errorText()).toStdString().c_str());
        return;
    }
    // Every group in turn; most have nothing spanning, as in a real hotel.
    int group = 101;
    const int groups = int(state.range(0)) * 2 / 5;
    for (auto _ : state) {
        if (!loader.execute(call, {QString::number(group), QStringLiteral("1.1.2022")})) {
            state.SkipWithError(loader.errorText().toStdString().c_str());
            return;
        }
        group = group + 1 < 101 + groups ? group + 1 : 101;
    }
}
BENCHMARK(SplitGroup)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void AssignFees(benchmark::State &state)
{
    QTemporaryDir dir;
    QString error;
    const QString path = preparedDatabase(int(state.range(0)), dir, &error);
    BulkLoader loader;
    const int call =
        path.isEmpty() || !loader.open(path)
            ? -1
            : loader.prepare(QStringLiteral("EXECUTE PROCEDURE REC_MG_Nastaveni(?, 801, 1)"));
    if (call < 0) {
        state.SkipWithError((error + loader.errorText()).toStdString().c_str());
        return;
    }
    int reservation = 1;
    for (auto _ : state) {
        if (!loader.execute(call, {QString::number(reservation)})) {
            state.SkipWithError(loader.errorText().toStdString().c_str());
            return;
        }
        reservation = reservation < state.range(0) ? reservation + 1 : 1;
    }
}
BENCHMARK(AssignFees)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
