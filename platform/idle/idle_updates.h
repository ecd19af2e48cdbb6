#pragma once
// The programs' idle work (command states, the bars' controls, the title's modified mark)
// runs in one pass, when something may have changed what it shows: soon after each thing the
// user does (a key, a click, a wheel turn, a drop, a window activated), when the application
// becomes active, after a window's timer fired or a posted message was handled, and when
// asked for (a command run, a document changed, the clipboard changed, play went on). A
// program left alone runs no pass at all: there is no clock. Nor does a pass run on the event
// loop's own wake-ups: on X11 a pass that touches a window or the clipboard wakes the loop
// again, and a pass on every wake-up fed itself forever.
//
// With TRAMLIGHT_TRACE_IDLE_PASSES set in the environment, each pass writes the line
// "idle pass" to standard error, so that tests can count the passes of a running program.

#include <cstdint>
#include <functional>

class QObject;

namespace platform {

/// Adds `pass` to every idle pass for as long as `owner` lives, and asks for a pass.
void OnIdleUpdate(QObject* owner, std::function<void()> pass);

/// Asks for a pass once the events queued now are handled (several requests make one pass);
/// nothing without an application or outside its thread.
void RequestIdleUpdate();

/// Runs a pass now, for code that needs every state current at once.
void RunIdleUpdate();

/// How many passes have run in this process.
uint64_t IdlePassCount();

} // namespace platform
