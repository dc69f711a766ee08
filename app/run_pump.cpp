#include "app/run_pump.h"

#include "app/operator.h"

void RunPump::pump()
{
    m_ui.processEvents();
    if (const int signal = m_interruptCheck ? m_interruptCheck() : 0)
        throw RunInterrupted{signal};
}
