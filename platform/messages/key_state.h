#pragma once
// Whether a key is held down at this moment, read from the window system itself: the
// program's own input events wait in the queue while long work runs on the user-interface
// thread, and the window system's queue is not read again until that work returns.

namespace platform {

/// True when the Escape key is down now. Always false where the window system cannot say
/// (no X display: offscreen and Wayland platforms).
bool IsEscapeKeyDown();

} // namespace platform
