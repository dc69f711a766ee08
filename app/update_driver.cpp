#include "app/update_driver.h"

UpdateDriver::UpdateDriver(D08MainObjects &objects, UpdateOperator &ui)
    : o(objects), m_ui(ui), m_pump(ui),
      m_keeper(objects.Database1, ui, [this](const QString &entry) { WriteLog(entry); }),
      m_runner(objects.Database1, objects.Q, ui, m_keeper, m_pump),
      m_setup(objects.Database1, ui, m_runner.lockWait(), m_keeper,
              [this](const QString &entry) { WriteLog(entry); }),
      m_inputs(objects, ui, m_runner), m_walk(objects, ui, m_runner, m_inputs, m_keeper, m_pump),
      m_soleRun(objects.Database1, ui, m_keeper, [this](const QString &entry) { WriteLog(entry); }),
      m_run(objects, ui, m_runner, m_inputs, m_walk, m_pump, m_soleRun)
{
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
    if (!m_settings)
        m_settings = ReadDizSettings();
    m_runner.setLogChoice(m_settings->logChoice);
    m_setup.ReadConfiguration(*m_settings);
    m_walk.setBatched(m_settings->batched);
}

QString UpdateDriver::connectionFailure() const
{
    return o.Database1.Connected() ? QString() : m_setup.connectFailure();
}
