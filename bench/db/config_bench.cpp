// The engine's alias configuration: a dbengine.ini of many sections is read
// and checked once per lookup, so its cost must stay linear in its size.
#include "db/engine/engine.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QByteArray sectionText(int i)
{
    const QByteArray n = QByteArray::number(i).rightJustified(5, '0');
    return "[HOTEL" + n + "]\nSERVER NAME=h" + n + ".fdb\nUSER NAME=SYSDBA\nSQL DIALECT=1\n";
}

// A dbengine.ini of that many alias sections, named by DBENGINE_INI.
class ManyAliases {
public:
    explicit ManyAliases(int sections)
    {
        QByteArray text = "[ENGINE]\nCLIENT LIBRARY=libfbclient.so.2\n";
        for (int i = 0; i < sections; ++i)
            text += sectionText(i);
        const QString path = m_dir.filePath(QStringLiteral("dbengine.ini"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        m_bytes = text.size();
        qputenv("DBENGINE_INI", QFile::encodeName(path));
    }
    ~ManyAliases() { qunsetenv("DBENGINE_INI"); }
    qint64 bytes() const { return m_bytes; }

private:
    QTemporaryDir m_dir;
    qint64 m_bytes = 0;
};

void label(benchmark::State &state, const ManyAliases &file)
{
    state.SetLabel(std::to_string(state.range(0)) + " sections, " +
                   std::to_string(file.bytes() / 1024) + " KiB");
}

// Reading, parsing and checking the whole file.
void BM_LoadConfiguration(benchmark::State &state)
{
    const ManyAliases file(int(state.range(0)));
    for (auto _ : state) {
        const engine::ConfigurationProblem problem = engine::configurationProblem();
        if (problem.kind != engine::ConfigurationProblem::Kind::None)
            state.SkipWithError("the file has a problem");
        benchmark::DoNotOptimize(problem);
    }
    label(state, file);
}
BENCHMARK(BM_LoadConfiguration)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What a connection asks first: the last alias of the file, through a session.
void BM_LookUpLastAlias(benchmark::State &state)
{
    const ManyAliases file(int(state.range(0)));
    engine::Environment environment;
    if (engine::initialize(&environment) != engine::status::Ok) {
        state.SkipWithError("the engine did not start");
        return;
    }
    engine::SessionHandle session = nullptr;
    engine::currentSession(&session);
    const QByteArray last = "hotel" + QByteArray::number(state.range(0) - 1).rightJustified(5, '0');
    for (auto _ : state) {
        engine::AliasDescription description;
        if (engine::aliasDescription(session, last, &description) != engine::status::Ok)
            state.SkipWithError("the alias was not found");
    }
    engine::exitEngine();
    label(state, file);
}
BENCHMARK(BM_LookUpLastAlias)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
