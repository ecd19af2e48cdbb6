// The Tool menu's dialogs that work on the selected picture: Color Tone, Brightness/
// Contrast, Shadow and Button. Each runs modally with its own tool mode set, so the canvas
// ignores the mouse meanwhile; the program hands the dialogs in through the view's hooks,
// and a command without a dialog stays disabled.

#include "composer/canvas/composer_view.h"
#include "composer/document/composer_doc.h"
#include "composer/res/command_ids.h"

namespace {

/// The tool mode each dialog command runs in.
constexpr std::pair<uint32_t, int32_t> kToolDialogs[] = {{ID_TOOL_COLOR_TONE, kModeColorTone},
                                                         {ID_TOOL_BRIGHTNESS, kModeBrightness},
                                                         {ID_TOOL_SHADOW, kModeDropShadow},
                                                         {ID_TOOL_BUTTON, kModeButtonEffect}};

} // namespace

void CComposerView::bind_dialog_commands() {
    for (auto [id, mode] : kToolDialogs) {
        on_command(id, [this, mode = mode] { run_tool_dialog(mode); });
        on_update(id, [this, mode = mode](platform::CCmdUI& ui) {
            const CComposerDoc* doc = GetDocument();
            ui.Enable(hooks_.tool_dialog && hooks_.tool_dialog(mode) && mode_ != kModeCross &&
                      doc && doc->GetSelectedImage());
        });
    }
}

void CComposerView::run_tool_dialog(int32_t mode) {
    const CComposerDoc* doc = GetDocument();
    if (!hooks_.tool_dialog || mode_ == kModeCross || !doc || !doc->GetSelectedImage()) return;
    const std::function<void(platform::MessageTarget&)> dialog = hooks_.tool_dialog(mode);
    if (!dialog) return;
    const int32_t before = mode_;
    mode_ = mode;
    UpdateTracker(true);
    dialog(*this);
    mode_ = before;
    UpdateTracker(true);
}
