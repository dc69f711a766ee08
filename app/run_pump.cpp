/*
 * pump() processes events and then checks for a signal. waitFor() hands a database call to the
 * worker and pumps through pumpWithinCall(), which never checks for signals, so an interrupt ends
 * the run only at the next pump().
 */
#include "app/run_pump.h"

#include "app/operator.h"

void RunPump::pump()
{
    m_ui.processEvents();
    stopIfAsked();
}

void RunPump::stopIfAsked() const
{
    if (const int signal = pendingSignal())
        throw RunInterrupted{signal};
}

void RunPump::waitFor(const std::function<void()> &call, const std::function<void()> &whileWaiting)
{
    // The call watch hears true before the call and false from the destructor, so it is cleared
    // even when the call throws.
    struct Watched {
        const std::function<void(bool)> &watch;
        explicit Watched(const std::function<void(bool)> &w) : watch(w)
        {
            if (watch)
                watch(true);
        }
        ~Watched()
        {
            if (watch)
                watch(false);
        }
    } watched(m_callWatch);
    m_worker.run(
        call,
        [&] {
            if (whileWaiting)
                whileWaiting();
            pumpWithinCall();
        },
        CallPumpEvery);
}

void RunPump::pumpWithinCall()
{
    m_ui.processEventsWhileWaiting();
}
