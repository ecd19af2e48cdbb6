#pragma once
// The animator's private window messages.

#include <cstdint>

enum AnmMessage : uint32_t {
    WM_ANM_ADJUSTUPPERPANE = 0x477,
    WM_ANM_SPINRELEASED = 0x478,
    WM_ANM_FOCUSLOST = 0x479,
    WM_ANM_TRANSITIONFRAME = 0x47A,
    WM_ANM_TRANSITIONPASS = 0x47B,
    WM_ANM_WIZARDBUILD = 0x480,
    WM_ANM_WIZARDPROGRESS = 0x481,
    WM_ANM_SHOWPROPERTIESBAR = 0x482,
    WM_ANM_GETTHUMBNAILSIZE = 0x483,
    WM_ANM_PALETTEHOVER = 0x48C,
    WM_ANM_PALETTECLICK = 0x48D,
    WM_ANM_PALETTEDBLCLK = 0x48E,
    WM_ANM_TRACKERCHANGED = 0x496,
    /// Document to the main frame after a save: wParam the bytes written.
    WM_ANM_SAVEDBYTES = 0x49E,
};
