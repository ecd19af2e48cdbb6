#pragma once
// The programs' idle work (command states, the bars' controls, the title's modified mark)
// runs in one pass: soon after each thing the user does (a key, a click, a wheel turn, a
// drop), when asked for, and a few times a second while the application is active. It never
// runs on the event loop's own wake-ups: on X11 a pass that touches a window or the
// clipboard wakes the loop again, and a pass on every wake-up fed itself forever.

#include <functional>

class QObject;

namespace platform {

/// Adds `pass` to every idle pass for as long as `owner` lives.
void OnIdleUpdate(QObject* owner, std::function<void()> pass);

/// Asks for a pass once the events queued now are handled (several requests make one pass).
void RequestIdleUpdate();

/// Runs a pass now, for code that needs every state current at once.
void RunIdleUpdate();

} // namespace platform
