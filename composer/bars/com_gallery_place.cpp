#include "composer/bars/com_gallery_place.h"

#include <memory>

#include "composer/document/composer_doc.h"
#include "composer/gallery/gallery_drag.h"

bool PlaceGalleryTemplate(CComposerDoc& document, const std::string& path, int page,
                          const std::string& logo_text) {
    if (path.empty()) return false;
    ComDropContext context;
    context.mode = page;
    context.text = logo_text;
    const CComObList& selection = document.GetSelection();
    if (!selection.IsEmpty()) {
        const RECT bounds = selection.GetBoundRect();
        context.point = dPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    } else {
        const dSize canvas = document.GetCanvasSize();
        context.point = dPoint(canvas.w / 2, canvas.h / 2);
    }
    const std::unique_ptr<QMimeData> data = MakeGalleryDropData(path);
    return document.Paste(data.get(), &context);
}

bool PlaceGalleryColor(CComposerDoc& document, uint32_t colorref) {
    const std::unique_ptr<QMimeData> data = MakeColorDropData(colorref);
    return document.Paste(data.get(), nullptr);
}
