#pragma once

#include "app/call_worker.h"

#include <exception>
#include <functional>

class UpdateOperator;

// Thrown at a pump when a signal asked the program to end.
struct RunInterrupted : std::exception {
    explicit RunInterrupted(int signal) : signal(signal) {}
    const char *what() const noexcept override { return "the run was interrupted by a signal"; }

    int signal;
};

// Lets the window breathe between the steps and rows of a run, and stops the
// run there once a signal has asked the program to end. The database calls
// that can take several round trips are waited for on a worker thread while
// the window is pumped.
class RunPump {
public:
    // How often the window is pumped while a call runs.
    static constexpr std::chrono::milliseconds CallPumpEvery{20};

    explicit RunPump(UpdateOperator &ui) : m_ui(ui) {}

    // Asked at every pump: the signal that asks the program to end, 0 while
    // none has.
    void setInterruptCheck(std::function<int()> check) { m_interruptCheck = std::move(check); }
    // Processes pending events; throws RunInterrupted when a signal came.
    void pump();
    // Throws RunInterrupted when a signal came, without processing events.
    void stopIfAsked() const;
    // The signal that came, 0 while none has.
    int pendingSignal() const { return m_interruptCheck ? m_interruptCheck() : 0; }

    // Told true when a call goes to the worker thread and false when it has
    // returned: the window is pumped meanwhile, yet the run waits.
    void setCallWatch(std::function<void(bool inFlight)> watch) { m_callWatch = std::move(watch); }
    // Runs call (database work the GUI thread leaves alone until it returns)
    // on the worker thread and rethrows what it threw. Meanwhile, every
    // CallPumpEvery, whileWaiting runs and pending events are processed; a
    // signal is left to the next pump(), so the run stops after the call.
    void waitFor(const std::function<void()> &call, const std::function<void()> &whileWaiting = {});
    // Processes pending events in the middle of a call's work (its results
    // being written), as while waiting for it: a signal is left to pump().
    void pumpWithinCall();

private:
    UpdateOperator &m_ui;
    std::function<int()> m_interruptCheck;
    std::function<void(bool)> m_callWatch;
    CallWorker m_worker;
};
