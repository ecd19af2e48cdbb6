#include "composer/shell/frame_bars.h"

#include <QDockWidget>

#include "composer/bars/com_color_palette_bar.h"
#include "composer/bars/com_gallery_bar.h"
#include "composer/bars/com_object_stack_bar.h"
#include "composer/bars/com_object_stack_view.h"
#include "composer/shell/com_twain_client.h"
#include "composer/shell/main_frame.h"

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
