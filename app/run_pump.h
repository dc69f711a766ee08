#pragma once

#include <functional>

class UpdateOperator;

// Thrown at a pump when a signal asked the program to end.
struct RunInterrupted {
    int signal;
};

// Lets the window breathe between the steps and rows of a run, and stops the
// run there once a signal has asked the program to end.
class RunPump {
public:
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

private:
    UpdateOperator &m_ui;
    std::function<int()> m_interruptCheck;
};
