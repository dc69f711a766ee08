#pragma once

#include <QObject>
#include <functional>

class QTimer;

// The timer of a button that repeats its click while held: the first tick
// comes after the initial pause, later ones after the repeat pause. A tick
// that fails stops the timer and is reported like any other failure the
// window does not handle, so it never unwinds through the event loop.
class RepeatClickTimer : public QObject {
public:
    RepeatClickTimer(QObject *parent, std::function<void()> tick);

    void start(int initialPause);
    void stop();
    // The pause before the next tick.
    void setPause(int pause);
    bool isActive() const;

private:
    void onTimeout();

    QTimer *m_timer;
    std::function<void()> m_tick;
};
