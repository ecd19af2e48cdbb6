#include "composer/shell/frame_bars.h"

#include <QDockWidget>

#include "composer/bars/com_color_palette_bar.h"
#include "composer/bars/com_gallery_bar.h"
#include "composer/bars/com_object_stack_bar.h"
#include "composer/bars/com_object_stack_view.h"
#include "composer/gallery/gallery_tab.h"
#include "composer/res/com_messages.h"
#include "composer/shell/com_twain_client.h"
#include "composer/shell/main_frame.h"
#include "composer/shell/tool_dialogs.h"

void PlugComposerBars(CMainFrame& frame, CComposerDoc& document, platform::CommandRouter& router) {
    auto* palette = new CComColorPaletteBar;
    frame.PlugBar(FrameBar::ColorPalette, palette, palette->windowTitle());
    auto* gallery = new CComGalleryBar;
    frame.PlugBar(FrameBar::Gallery, gallery, gallery->windowTitle());
    auto* stack = new CComObjectStackBar(document);
    stack->GetView()->SetCommandHandler([&router](uint32_t id) { router.Execute(id); });
    frame.PlugBar(FrameBar::ObjectStack, stack, stack->windowTitle());
    new CComTwainClient(frame);
}

namespace {

/// The bar that shows a tool pane.
std::optional<FrameBar> bar_of_pane(uint32_t pane) {
    switch (pane) {
    case kPanePaintTool:
        return FrameBar::PaintTool;
    case kPaneCropTool:
        return FrameBar::CropTool;
    case kPaneEffectPalette:
        return FrameBar::EffectPalette;
    case kPaneRedEyes:
        return FrameBar::RedEyes;
    default:
        return std::nullopt;
    }
}

} // namespace

ComViewHooks CanvasHooks(CMainFrame& frame, platform::CommandRouter& router) {
    ComViewHooks hooks;
    hooks.set_pane_text = [&frame](int pane, const QString& text) {
        frame.SetPaneText(pane, text);
    };
    hooks.router = &router;
    hooks.tool_pane_shown = [&frame](uint32_t pane) -> std::optional<bool> {
        const std::optional<FrameBar> bar = bar_of_pane(pane);
        QDockWidget* dock = bar ? frame.GetBar(*bar) : nullptr;
        if (!dock) return std::nullopt;
        return dock->isVisible();
    };
    hooks.gallery_page = [&frame]() -> std::optional<int> {
        QDockWidget* dock = frame.GetBar(FrameBar::Gallery);
        auto* bar = dock ? dynamic_cast<CComGalleryBar*>(dock->widget()) : nullptr;
        if (!bar || !dock->isVisible()) return std::nullopt;
        return bar->GetTab()->currentIndex();
    };
    hooks.tool_dialog = [&frame](int32_t mode) { return ToolDialogOfMode(frame, mode); };
    return hooks;
}
