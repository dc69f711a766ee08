/*
 * Builds the update driver's parts and wires them together, and chooses the operator the run talks
 * to: in unattended mode an UnattendedOperator is placed in front of the window. After a
 * reconnect, the keeper's hook checks again that no other run is connected. The settings are read
 * at most once and then reused.
 */
#include "app/update_driver.h"

namespace {

std::optional<UnattendedOperator> OperatorFor(RunMode mode, UpdateOperator &window)
{
    // Only unattended mode builds the wrapper; otherwise m_ui binds directly to the window.
    if (mode == RunMode::Unattended)
        return std::optional<UnattendedOperator>(std::in_place, window);
    return std::nullopt;
}

} // namespace

// Members are built in declaration order, so m_unattended exists before m_ui binds to it, and each
// part receives only parts declared above it.
UpdateDriver::UpdateDriver(D08MainObjects &objects, UpdateOperator &window, RunMode mode)
    : o(objects), m_unattended(OperatorFor(mode, window)),
      m_ui(m_unattended ? *m_unattended : window), m_log(m_ui), m_pump(m_ui),
      m_keeper(objects.Database1, m_ui, m_log),
      m_runner(objects.Database1, objects.Q, m_ui, m_log, m_keeper, m_pump),
      m_setup(objects.Database1, m_ui, m_runner.lockWait(), m_keeper, m_log),
      m_inputs(objects, m_ui, m_runner),
      m_walk(objects, m_ui, m_runner, m_inputs, m_keeper, m_pump),
      m_soleRun(objects.Database1, m_ui, m_keeper, m_log),
      m_run(objects, m_ui, m_runner, m_inputs, m_walk, m_pump, m_soleRun)
{
    m_run.setUnattended(mode == RunMode::Unattended);
    // A connection made again carries no mark, and another run may have
    // started meanwhile: the run looks again before it goes on.
    m_keeper.setAfterReconnect([this] {
        if (m_soleRun.claimed() && m_soleRun.check(true) != SoleRunCheck::Result::Alone)
            throw EOtherRunConnected();
    });
}

void UpdateDriver::setObserver(Observer *observer)
{
    m_runner.setObserver(observer);
    m_walk.setObserver(observer);
}

void UpdateDriver::FormCreate()
{
    o.serviceMode = false;
    m_ui.setButtonCaptionColor(UpdateOperator::Button::Run, clRed);
    ReadConfiguration();
}

void UpdateDriver::ReadConfiguration()
{
    // Settings given through setSettings win; DIZ.ini is read only when none were given, and later
    // calls reuse what was read.
    if (!m_settings)
        m_settings = ReadDizSettings();
    m_log.setChoice(m_settings->logChoice);
    m_setup.ReadConfiguration(*m_settings);
    m_walk.setBatched(m_settings->batched);
}

QString UpdateDriver::connectionFailure() const
{
    // Asks the setup for its failure text only while Database1 is disconnected.
    return o.Database1.Connected() ? QString() : m_setup.connectFailure();
}
