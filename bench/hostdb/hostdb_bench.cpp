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
#include <functional>
#include <optional>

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
// commit the update run adds to every statement. Each run calls `sql` with the
// arguments `next` gives for the call's number, from 0.
using Arguments = QList<std::optional<QString>>;

void CallRepeatedly(benchmark::State &state, const QString &sql,
                    const std::function<Arguments(int)> &next)
{
    QTemporaryDir dir;
    QString error;
    const QString path = preparedDatabase(int(state.range(0)), dir, &error);
    BulkLoader loader;
    const int call = path.isEmpty() || !loader.open(path) ? -1 : loader.prepare(sql);
    if (call < 0) {
        state.SkipWithError((error + loader.errorText()).toStdString().c_str());
        return;
    }
    int n = 0;
    for (auto _ : state) {
        if (!loader.execute(call, next(n++))) {
            state.SkipWithError(loader.errorText().toStdString().c_str());
            return;
        }
    }
}

void SplitGroup(benchmark::State &state)
{
    // Every group in turn; most have nothing spanning, as in a real hotel.
    const int groups = int(state.range(0)) * 2 / 5;
    CallRepeatedly(
        state, QStringLiteral("EXECUTE PROCEDURE REC_DIZ_DeleniPobytu(?, ?)"), [groups](int n) {
            return Arguments{QString::number(101 + n % groups), QStringLiteral("1.1.2022")};
        });
}
BENCHMARK(SplitGroup)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void AssignFees(benchmark::State &state)
{
    const int reservations = int(state.range(0));
    CallRepeatedly(
        state, QStringLiteral("EXECUTE PROCEDURE REC_MG_Nastaveni(?, 801, 1)"),
        [reservations](int n) { return Arguments{QString::number(1 + n % reservations)}; });
}
BENCHMARK(AssignFees)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
