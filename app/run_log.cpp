/*
 * RunLog writes each entry through its RunLogWriter to a path worked out from the command-line
 * choice on first need, stamped by a clock that tests can replace. setChoice drops the cached
 * path, so it belongs before the first entry; otherwise entries could split across two files.
 */
#include "app/run_log.h"

#include "app/headless.h"
#include "app/operator.h"

namespace {

QDateTime LocalNow()
{
    return QDateTime::currentDateTime();
}

} // namespace

RunLog::RunLog(UpdateOperator &ui)
    : m_ui(ui), m_clock(LocalNow), m_writer([](const QString &loss) { WriteToStandardError(loss); })
{
}

void RunLog::setClock(Clock clock)
{
    // An empty clock falls back to the local clock, so now() never calls an empty std::function.
    m_clock = clock ? std::move(clock) : Clock(LocalNow);
}

QDateTime RunLog::now() const
{
    return m_clock();
}

void RunLog::setChoice(RunLogChoice choice)
{
    m_choice = std::move(choice);
    m_path.reset();
}

QString RunLog::path() const
{
    if (!m_path)
        m_path = RunLogPath(m_choice);
    return *m_path;
}

bool RunLog::write(const QString &message)
{
    const QString file = path();
    // The flag is set before the check, so the place is told at most once, even when that first
    // write fails.
    if (!m_placeTold) {
        m_placeTold = true;
        // The folder may come from DIZ.ini or the environment.
        if (!RunLogBesideProgram(file))
            m_ui.showLogPlace(WithoutControlCharacters(file));
    }
    return m_writer.write(file, now(), message);
}
