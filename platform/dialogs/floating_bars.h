#pragma once
// Floating bars restored with their main window's layout come out in front of it.
//
// A main window restores its bars' layout before it is shown, so a bar restored floating is
// mapped before its main window: it has no main window to be the transient of yet, and a
// window manager stacks the main window, mapped after it, on top of it, where a click on the
// main window keeps it.

class QMainWindow;

namespace platform {

/// Maps again, once `window` has been shown, every bar of it that floats and is shown: each
/// comes out at the place it was left, in front of the main window as its transient. Called
/// from the main window's own (not spontaneous) show.
void BringFloatingBarsToFront(QMainWindow& window);

} // namespace platform
