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
