/*
 * Maps a canvas tool mode to a callable that builds a dialog on the stack, with the frame as
 * parent, and blocks in `exec` until it closes.
 */
#include "composer/shell/tool_dialogs.h"

#include "composer/canvas/composer_view.h"
#include "composer/dialogs/com_bright_cont_dlg.h"
#include "composer/dialogs/com_color_tone_dlg.h"
#include "composer/dialogs/com_ef_button_dlg.h"
#include "composer/effect_dialogs/com_drop_shadow_dlg.h"
#include "composer/shell/main_frame.h"

namespace {

template <class Dialog> void run_correction(CMainFrame& frame, platform::MessageTarget& view) {
    Dialog dialog(&view, &frame);
    dialog.exec();
}

} // namespace

// The callable holds `frame` by reference, so it must not outlive the main window; no dialog
// exists until it is called.
std::function<void(platform::MessageTarget&)> ToolDialogOfMode(CMainFrame& frame, int32_t mode) {
    switch (mode) {
    case kModeColorTone:
        return [&frame](platform::MessageTarget& view) {
            run_correction<CComColorToneDlg>(frame, view);
        };
    case kModeBrightness:
        return [&frame](platform::MessageTarget& view) {
            run_correction<CComBrightContDlg>(frame, view);
        };
    case kModeDropShadow:
        // The view argument goes unused here, as this dialog is built from the frame alone.
        return [&frame](platform::MessageTarget&) {
            CComDropShadowDlg dialog(&frame);
            dialog.exec();
        };
    case kModeButtonEffect:
        // The effect operations find the view themselves, through the effect host.
        return [&frame](platform::MessageTarget&) {
            CComEfButtonDlg dialog(&frame);
            dialog.exec();
        };
    default:
        // An empty function throws `std::bad_function_call` when called, so test it first.
        return {};
    }
}
