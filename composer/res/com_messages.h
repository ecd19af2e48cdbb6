#pragma once
// The composer's private window messages: their numbers and the fixed values of their
// parameters. Every message is sent (the sender waits for the answer) except
// WM_COM_PAINTPROGRESS with wParam 0, which is posted. Several numbers mean different
// things to different receiver classes; each receiver handles only its own meaning.

#include <cstdint>

/// Canvas view: object general page applied. wParam 0, lParam 0.
inline constexpr uint32_t WM_COM_OBJECTPROPERTIES = 0x501;
/// Canvas view: a style page changed. wParam the page's template id; lParam non-zero asks
/// for the logo's font height, which is the answer.
inline constexpr uint32_t WM_COM_STYLEPROPERTIES = 0x502;
/// Tracker owner: tracking feedback. wParam a `ComTrackKind`; lParam the angle in tenths
/// of a degree.
inline constexpr uint32_t WM_COM_TRACKFEEDBACK = 0x503;
/// Active view: wParam 1 closes the document's pending undo step.
inline constexpr uint32_t WM_COM_COMMITUNDO = 0x504;
/// Active view: wParam 1 adds the undo action in lParam, 0 discards the pending step.
inline constexpr uint32_t WM_COM_ADDUNDO = 0x505;
/// Canvas view: wParam 0 (posted once per stamp) repaints the next dirty rectangle;
/// wParam 1 (sent at the end of a stroke) flushes and updates the views.
inline constexpr uint32_t WM_COM_PAINTPROGRESS = 0x510;
/// Active view: lParam non-zero when the grid's colour, size or style changed.
inline constexpr uint32_t WM_COM_GRIDCHANGED = 0x511;
/// Parent of an image preview button: wParam the button's step id; answer -1 for id 0.
inline constexpr uint32_t WM_COM_PREVIEWCLICKED = 0x514;
/// Owner of a colour view: wParam the COLORREF; lParam 0 foreground, non-zero background.
inline constexpr uint32_t WM_COM_SETCOLOR = 0x515;
/// Owner page of an item view: wParam the selected index, -1 none.
inline constexpr uint32_t WM_COM_ITEMSELECTED = 0x516;
/// Active view: wParam the changed object, lParam a pointer to the document rectangle;
/// answer -1 when the view has no document.
inline constexpr uint32_t WM_COM_OBJECTCHANGED = 0x517;
/// Parent of a colour swatch button: the user chose a colour.
inline constexpr uint32_t WM_COM_COLORCHANGED = 0x518;
/// Main frame: wParam the clicked image object, lParam a pointer to the point.
inline constexpr uint32_t WM_COM_REDEYEAT = 0x520;
/// Main frame: wParam the clicked image object, lParam a pointer to the point.
inline constexpr uint32_t WM_COM_CROSSAT = 0x521;
/// Canvas view: answers its current tool mode.
inline constexpr uint32_t WM_COM_GETMODE = 0x522;
/// Main frame: wParam the `ComToolPane` that was hidden (paint, crop or red eye).
inline constexpr uint32_t WM_COM_TOOLPANECLOSED = 0x523;
/// Main frame: the Color Palette bar was hidden.
inline constexpr uint32_t WM_COM_PALETTEHIDDEN = 0x524;
/// Every descendant of the main frame and of its floating windows: the palette changed.
inline constexpr uint32_t WM_COM_PALETTECHANGED = 0x525;
/// Canvas view: wParam 1 zoom in, -1 zoom out, 0 actual size; lParam the packed point.
inline constexpr uint32_t WM_COM_ZOOMAT = 0x526;
/// The window named to a colour swap toggle: wParam the new state, 0 or 1.
inline constexpr uint32_t WM_COM_SWAPTOGGLED = 0x527;
/// Active view: wParam the width in the low 16 bits and the height in the high 16 bits.
inline constexpr uint32_t WM_COM_CANVASSIZE = 0x528;
/// Main frame: relayout the gallery; wParam the sending window, which is skipped.
inline constexpr uint32_t WM_COM_GALLERYLAYOUT = 0x529;
/// Main frame: wParam the `ComToolPane` to show.
inline constexpr uint32_t WM_COM_SHOWTOOLPANE = 0x530;
/// Main window and effect dialogs: wParam a `ComProgressKind`; for kind 1 lParam holds the
/// percent in the high 16 bits and 1 in the low 16 bits when Esc may cancel.
inline constexpr uint32_t WM_COM_PROGRESS = 0x540;
/// Owner of the screen eyedropper: wParam the COLORREF (0 with cancel), lParam
/// `ComEyedropperFlags` (0 while hovering).
inline constexpr uint32_t WM_COM_EYEDROPPER = 0x541;
/// Active view: wParam the tool mode; lParam 0 leaves it, otherwise enters it (the region
/// kind 1..5 from the Crop Tool bar).
inline constexpr uint32_t WM_COM_SETTOOLMODE = 0x542;
/// Owner page of a focus-reporting child: wParam 1 gained, 0 lost; lParam 1 from the
/// colour and item views, 0 from a focus static.
inline constexpr uint32_t WM_COM_ITEMFOCUS = 0x543;

/// Property sheet: a page changed. wParam the page's template id; lParam 1 asks for the
/// font height.
inline constexpr uint32_t WM_COM_PAGECHANGED = 0x7E8;
/// Image preview pane: toggle between fitting and actual size (same number as above).
inline constexpr uint32_t WM_COM_TOGGLEFIT = 0x7E8;
/// Property sheet: wParam 1 when the page's input is complete. Save wizard sheet: wParam
/// the activated page's template id.
inline constexpr uint32_t WM_COM_WIZARDBUTTONS = 0x7E9;
/// Image preview pane: pan to offset (wParam x, lParam y) (same number as above).
inline constexpr uint32_t WM_COM_SCROLLTO = 0x7E9;
/// Save wizard sheet: the Format page was left with Next; wParam 229.
inline constexpr uint32_t WM_COM_FORMATCHOSEN = 0x7EA;

/// wParam of WM_COM_PROGRESS.
enum ComProgressKind : uint32_t {
    kProgressStep = 1,
    kProgressDone = 2,
    kProgressCancelled = 3,
};

/// wParam of WM_COM_TRACKFEEDBACK.
enum ComTrackKind : uint32_t {
    kTrackMove = 1,
    kTrackResize = 2,
    kTrackRotate = 4,
};

/// wParam of WM_COM_SHOWTOOLPANE and WM_COM_TOOLPANECLOSED.
enum ComToolPane : uint32_t {
    kPanePaintTool = 1,
    kPaneCropTool = 2,
    kPaneEffectPalette = 3,
    kPaneRedEyes = 7,
    kPaneCross = 8,
};

/// lParam bits of WM_COM_EYEDROPPER; 0 while hovering.
enum ComEyedropperFlags : uint32_t {
    kEyedropperForeground = 1,
    kEyedropperBackground = 2,
    kEyedropperFinal = 4,
    kEyedropperCancel = 8,
};
