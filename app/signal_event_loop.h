#pragma once

#include <functional>

class SignalWatch;

// In interactive mode: ends the event loop with the signal's exit status once
// no run is going on. A run ends itself at its next pump; a modal dialog it
// waits on is closed so that it gets there.
void EndEventLoopOnSignal(SignalWatch &watch, std::function<bool()> runInProgress);
