/*
 * Creates the bars, plugs them into the frame and joins them to the canvas, the effects and the
 * command router through callbacks. The callbacks find their target at the moment they run, by a
 * guarded pointer or by asking the frame for the bar, so a bar that is absent yields a neutral
 * answer instead of a crash. `PlugComposerBars` needs the canvas as the frame's central widget and
 * an existing document when it is called. `CanvasHooks` works the other way round and lets the
 * canvas read the bars' current state.
 */
#include "composer/shell/frame_bars.h"

#include <QDockWidget>
#include <QPointer>

#include "composer/bars/com_color_palette_bar.h"
#include "composer/bars/com_crop_bar.h"
#include "composer/bars/com_gallery_bar.h"
#include "composer/bars/com_object_stack_bar.h"
#include "composer/bars/com_object_stack_view.h"
#include "composer/bars/com_paint_tool_bar.h"
#include "composer/bars/com_red_eyes_bar.h"
#include "composer/contents/com_contents_wnd.h"
#include "composer/contents/contents_page.h"
#include "composer/dialogs/com_cross_dlg.h"
#include "composer/effect_dialogs/color_dialogs.h"
#include "composer/effect_dialogs/com_direction_dlgs.h"
#include "composer/effect_dialogs/com_distortion_dlgs.h"
#include "composer/effect_dialogs/com_filter_dlgs.h"
#include "composer/effect_dialogs/com_gradation_dlg.h"
#include "composer/effect_dialogs/effect_dialog_registry.h"
#include "composer/effect_dialogs/texture_dialogs.h"
#include "composer/effect_palette/com_effect_palette_bar.h"
#include "composer/effects/effect_dispatch.h"
#include "composer/effects/effect_factory.h"
#include "composer/gallery/gallery_tab.h"
#include "composer/res/com_messages.h"
#include "composer/shell/com_twain_client.h"
#include "composer/shell/main_frame.h"
#include "composer/shell/tool_dialogs.h"

namespace {

/// The canvas view of the frame, for the panes that send it tool modes and undo steps; null
/// once it is gone.
std::function<platform::MessageTarget*()> active_view_of(CMainFrame& frame) {
    // The central widget is read here and not in the callback, so the canvas must be in the frame
    // before this is called; one set later would not be found.
    QPointer<QWidget> view = frame.centralWidget();
    // The cast of a null pointer gives null, so a deleted view and a widget that takes no messages
    // look the same to the caller.
    return [view]() { return dynamic_cast<platform::MessageTarget*>(view.data()); };
}

/// Effects reach the canvas, the progress display and the user through the frame, and
/// take their colours from the Color Palette bar.
void connect_effects(CMainFrame& frame, CComColorPaletteBar* palette) {
    // Guarded, because the callbacks below are handed to a host outside the frame: once the window
    // is gone they do nothing, and an options dialog gets a null parent.
    QPointer<CMainFrame> window = &frame;
    EffectHost host;
    host.active_view = active_view_of(frame);
    host.set_progress_target = [window](platform::MessageTarget* target) {
        if (window) window->SetProgressTarget(target);
    };
    host.message_box = [window](const char* text) {
        if (window) window->ShowMessage(QObject::tr(text));
    };
    host.run_options_dialog = [window](int32_t effect_id, int32_t dialog) {
        return RunRegisteredEffectDialog(effect_id, dialog, window);
    };
    SetEffectHost(std::move(host));
    RegisterColorDialogs();
    RegisterTextureDialogs();
    RegisterDirectionDialogs();
    RegisterGradationDialog(&frame);
    RegisterFilterDialogs();
    RegisterDistortionDialogs();
    QPointer<CComColorPaletteBar> bar = palette;
    // Effects ask for the colours when they need them, so a change in the bar counts at once.
    // Without the bar they get black as foreground and white as background.
    SetPaletteColorSource([bar](uint32_t& foreground, uint32_t& background) {
        if (bar) {
            bar->GetColors(foreground, background);
        } else {
            foreground = 0;
            background = 0xFFFFFF;
        }
    });
}

/// The Paint Tool bar, the Red Eyes bar and the modeless Cross dialog, which work on the
/// selected picture.
void plug_picture_tools(CMainFrame& frame) {
    auto* paint = new CComPaintToolBar;
    paint->SetActiveViewSource(active_view_of(frame));
    frame.PlugBar(FrameBar::PaintTool, paint, paint->windowTitle());
    auto* red_eyes = new CComRedEyeBar;
    red_eyes->SetActiveViewSource(active_view_of(frame));
    frame.PlugBar(FrameBar::RedEyes, red_eyes, red_eyes->windowTitle());
    // The frame calls this when the Cross pane is first asked for, not now. The frame keeps the
    // factory itself, so the plain reference to it stays valid for as long as the factory can be
    // called through it.
    frame.SetCrossDialogFactory([&frame](QWidget* parent) -> QWidget* {
        CrossDialogHost host;
        host.active_view = active_view_of(frame);
        host.enable_bars = [&frame](bool enable) { frame.EnableBars(enable); };
        host.message = [&frame](const QString& text) { frame.ShowMessage(text); };
        return new CComEfCrossDlg(std::move(host), parent);
    });
}

} // namespace

// The palette comes first because the effects are connected to it. Both page factories are set
// before the gallery bar is created, so they are in place for whatever pages it builds.
void PlugComposerBars(CMainFrame& frame, std::function<CComposerDoc*()> document,
                      platform::CommandRouter& router,
                      std::function<void(const std::filesystem::path&)> open_file) {
    auto* palette = new CComColorPaletteBar;
    frame.PlugBar(FrameBar::ColorPalette, palette, palette->windowTitle());
    connect_effects(frame, palette);
    plug_picture_tools(frame);
    auto* effects = new CComEffectPaletteBar;
    frame.PlugBar(FrameBar::EffectPalette, effects, effects->windowTitle());
    // `open_file` is copied into both lambdas, since they run long after this function's
    // parameters are gone.
    CComContentsPage::SetListFactory([open_file](QWidget* parent) -> ComContentsList* {
        ContentsServices services = ContentsServices::Desktop();
        services.open_in_program = [open_file](const std::string& path) { open_file(path); };
        return new CComContentsWnd(parent, std::move(services));
    });
    CComGalleryTab::SetOtherPageFactory(
        [](QWidget* parent) -> QWidget* { return new CComContentsPage(parent); });
    auto* gallery = new CComGalleryBar;
    // The gallery gets the function and can ask for the present document at each use; the Object
    // Stack bar below is given the document itself, so `document()` must not return null here.
    gallery->SetDocumentSource(document);
    frame.PlugBar(FrameBar::Gallery, gallery, gallery->windowTitle());
    // The stack's list is a view of the document, which the program moves to each new one.
    auto* stack = new CComObjectStackBar(*document());
    stack->GetView()->SetCommandHandler([&router](uint32_t id) { router.Execute(id); });
    frame.PlugBar(FrameBar::ObjectStack, stack, stack->windowTitle());
    auto* crop = new CComCropBar(&router);
    frame.PlugBar(FrameBar::CropTool, crop, crop->windowTitle());
    new CComTwainClient(frame);
}

namespace {

/// The bar that shows a tool pane.
std::optional<FrameBar> bar_of_pane(uint32_t pane) {
    // The Cross pane is a dialog and not a bar, so it falls to the default and the canvas gets no
    // answer about it rather than "hidden".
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

// The hooks hold plain references to the frame and the router, so both must outlive the canvas's
// use of them. Bars are looked up at each call, which lets the hooks be made before the bars are
// plugged.
ComViewHooks CanvasHooks(CMainFrame& frame, platform::CommandRouter& router) {
    ComViewHooks hooks;
    hooks.set_pane_text = [&frame](int pane, const QString& text) {
        frame.SetPaneText(pane, text);
    };
    hooks.router = &router;
    hooks.tool_pane_shown = [&frame](uint32_t pane) -> std::optional<bool> {
        const std::optional<FrameBar> bar = bar_of_pane(pane);
        QDockWidget* dock = bar ? frame.GetBar(*bar) : nullptr;
        // No value means that the pane has no bar to ask about; false means that the bar exists
        // but is not visible.
        if (!dock) return std::nullopt;
        return dock->isVisible();
    };
    hooks.gallery_page = [&frame]() -> std::optional<int> {
        QDockWidget* dock = frame.GetBar(FrameBar::Gallery);
        auto* bar = dock ? dynamic_cast<CComGalleryBar*>(dock->widget()) : nullptr;
        // A hidden gallery has no current page for the canvas, while `gallery_text` below still
        // answers from a hidden one.
        if (!bar || !dock->isVisible()) return std::nullopt;
        return bar->GetTab()->currentIndex();
    };
    hooks.gallery_text = [&frame]() -> std::string {
        QDockWidget* dock = frame.GetBar(FrameBar::Gallery);
        auto* bar = dock ? dynamic_cast<CComGalleryBar*>(dock->widget()) : nullptr;
        return bar ? bar->GetTab()->GetLogoText() : std::string();
    };
    hooks.crop_fuzziness = [&frame] {
        QDockWidget* dock = frame.GetBar(FrameBar::CropTool);
        auto* bar = dock ? dynamic_cast<CComCropBar*>(dock->widget()) : nullptr;
        // Without the bar the fuzziness is 0.
        return bar ? bar->GetFuzziness() : 0;
    };
    hooks.tool_dialog = [&frame](int32_t mode) { return ToolDialogOfMode(frame, mode); };
    hooks.paint_settings = [&frame](CComPaintSettings& settings) -> int32_t {
        QDockWidget* dock = frame.GetBar(FrameBar::PaintTool);
        auto* bar = dock ? dynamic_cast<CComPaintToolBar*>(dock->widget()) : nullptr;
        return bar ? bar->GetPaintSettings(settings) : kPaintKindNone;
    };
    hooks.palette_colors = [&frame](uint32_t& foreground, uint32_t& background) {
        QDockWidget* dock = frame.GetBar(FrameBar::ColorPalette);
        // Without the bar both colours keep the values the caller put in, unlike the effects'
        // source above, which sets black and white.
        if (auto* bar = dock ? dynamic_cast<CComColorPaletteBar*>(dock->widget()) : nullptr)
            bar->GetColors(foreground, background);
    };
    return hooks;
}
