#include "app/server_watchdog.h"

#include "app/headless.h"

namespace {

// How often the GUI thread marks that it is free, and the watcher looks.
constexpr int BeatMs = 250;

} // namespace

ServerWatchdog::ServerWatchdog(int reportEveryMs) : m_reportEveryMs(reportEveryMs)
{
    m_clock.start();
    m_beat.setInterval(BeatMs);
    QObject::connect(&m_beat, &QTimer::timeout, [this] {
        if (!m_callInFlight)
            m_lastBeatMs.store(m_clock.elapsed(), std::memory_order_relaxed);
    });
    m_beat.start();
    m_watcher = std::thread([this] { watch(); });
}

ServerWatchdog::~ServerWatchdog()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_watcher.join();
}

void ServerWatchdog::setCallInFlight(bool inFlight)
{
    // The call began or ended just now: the GUI thread is free at this
    // moment either way.
    m_lastBeatMs.store(m_clock.elapsed(), std::memory_order_relaxed);
    m_callInFlight = inFlight;
}

QString ServerWatchdog::SilentText(int seconds)
{
    return QStringLiteral("Velmora DA Ruvaruvi 2022: server neodpovídá už %1 s, aktualizace na "
                          "něj dál čeká.")
        .arg(seconds);
}

QString ServerWatchdog::AnsweredText(int seconds)
{
    return QStringLiteral("Velmora DA Ruvaruvi 2022: server opět odpovídá (neodpovídal %1 s).")
        .arg(seconds);
}

void ServerWatchdog::watch()
{
    qint64 reported = 0; // the whole report periods told of the present silence
    qint64 longest = 0;
    const auto answered = [&] {
        WriteToStandardError(AnsweredText(int((longest + 999) / 1000)));
        reported = 0;
    };
    std::unique_lock<std::mutex> lock(m_mutex);
    while (
        !m_wake.wait_for(lock, std::chrono::milliseconds(BeatMs), [this] { return m_stopping; })) {
        // The clock only reads; the GUI thread is not touched from here.
        const qint64 silentMs = m_clock.elapsed() - m_lastBeatMs.load(std::memory_order_relaxed);
        if (silentMs >= 2 * BeatMs + m_reportEveryMs * (reported + 1)) {
            ++reported;
            WriteToStandardError(SilentText(int(reported * m_reportEveryMs / 1000)));
        }
        if (reported > 0 && silentMs < 2 * BeatMs)
            answered();
        else if (reported > 0)
            longest = std::max(longest, silentMs);
    }
    // The program ends, so the thread is free again: the answer came.
    if (reported > 0)
        answered();
}
