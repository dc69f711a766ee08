/*
 * Wraps a QTimer owned by this object: start() arms it with the initial pause, setPause() changes
 * the interval used for later ticks, and each timeout runs the tick callback.
 */
#include "ui/controls/repeatclicktimer.h"

#include "ui/controls/messagedialogs.h"

#include <QTimer>
#include <exception>

RepeatClickTimer::RepeatClickTimer(QObject *parent, std::function<void()> tick)
    : QObject(parent), m_timer(new QTimer(this)), m_tick(std::move(tick))
{
    connect(m_timer, &QTimer::timeout, this, &RepeatClickTimer::onTimeout);
}

void RepeatClickTimer::start(int initialPause)
{
    m_timer->start(initialPause);
}

void RepeatClickTimer::stop()
{
    m_timer->stop();
}

void RepeatClickTimer::setPause(int pause)
{
    m_timer->setInterval(pause);
}

bool RepeatClickTimer::isActive() const
{
    return m_timer->isActive();
}

void RepeatClickTimer::onTimeout()
{
    try {
        m_tick();
    } catch (const std::exception &e) {
        // The timer is stopped before the failure is reported, so the failing tick does not fire
        // again.
        m_timer->stop();
        ShowExceptionMessage(QString::fromLocal8Bit(e.what()));
    }
}
