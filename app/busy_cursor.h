#pragma once

class TSession;

// The session's start-up hook of the program: while the engine starts on the
// GUI thread the mouse cursor shows the busy shape. Its normal shape comes
// back when the event loop next runs, so a start that fails leaves no busy
// cursor behind either.
void ShowBusyCursorWhileStarting(TSession &session);
