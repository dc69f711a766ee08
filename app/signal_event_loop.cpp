/*
 * Ends the event loop when a signal arrives; while a run goes on, it closes any modal dialog and
 * looks again every 100 ms on a single-shot timer until the run has returned.
 */
#include "app/signal_event_loop.h"

#include "app/signal_watch.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

void EndEventLoopOnSignal(SignalWatch &watch, std::function<bool()> runInProgress)
{
    // Looks again while a run goes on, until it has returned.
    auto *again = new QTimer(&watch);
    again->setSingleShot(true);
    again->setInterval(100);
    // watch is captured by reference; both connections use it as their context, so they end with
    // it.
    const auto endWhenIdle = [&watch, again, runInProgress = std::move(runInProgress)] {
        if (!runInProgress()) {
            QCoreApplication::exit(SignalWatch::exitStatus(watch.pending()));
            return;
        }
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        again->start();
    };
    QObject::connect(again, &QTimer::timeout, &watch, endWhenIdle);
    QObject::connect(&watch, &SignalWatch::arrived, &watch, endWhenIdle);
}
