#include "composer/bars/com_gallery_place.h"

#include <algorithm>
#include <memory>

#include "composer/document/composer_doc.h"
#include "composer/gallery/gallery_drag.h"

bool PlaceGalleryTemplate(CComposerDoc& document, const std::string& path, int page,
                          const std::string& logo_text) {
    if (path.empty()) return false;
    ComDropContext context;
    context.mode = page;
    context.text = logo_text;
    // The template goes to the middle of what shows of the selection on the canvas (a
    // picture larger than the canvas or partly beside it would otherwise take it off the
    // canvas), else to the canvas's middle.
    const dSize canvas = document.GetCanvasSize();
    RECT shown{0, 0, canvas.w, canvas.h};
    const CComObList& selection = document.GetSelection();
    if (!selection.IsEmpty()) {
        const RECT bounds = selection.GetBoundRect();
        const RECT visible{std::max(bounds.left, shown.left), std::max(bounds.top, shown.top),
                           std::min(bounds.right, shown.right),
                           std::min(bounds.bottom, shown.bottom)};
        if (visible.left < visible.right && visible.top < visible.bottom) shown = visible;
    }
    context.point = dPoint((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
    const std::unique_ptr<QMimeData> data = MakeGalleryDropData(path);
    return document.Paste(data.get(), &context);
}

bool PlaceGalleryColor(CComposerDoc& document, uint32_t colorref) {
    const std::unique_ptr<QMimeData> data = MakeColorDropData(colorref);
    return document.Paste(data.get(), nullptr);
}
