/*
 * Renders a document twice for export, once as drawn on the canvas and once as flattened objects,
 * and drops the second image when it adds nothing. Both results are detached from their temporary
 * holders, so the caller has to free them.
 */
#include "composer/dialogs/export_images.h"

#include <cstring>
#include <memory>

#include "composer/document/com_dib.h"
#include "composer/document/com_image.h"
#include "composer/document/com_object_list.h"
#include "composer/document/com_rect.h"
#include "composer/document/composer_doc.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"

namespace {

dDirectImage* make_canvas(const CComposerDoc& document) {
    const dSize size = document.GetCanvasSize();
    RECT area{0, 0, size.w, size.h};
    const CComObList& selection = document.GetSelection();
    // A selection reaching past the canvas is cut to it: on an 800 x 600 canvas, bounds (700, 500)
    // to (900, 700) give a 100 x 100 image.
    if (!selection.IsEmpty()) area = IntersectRect(area, selection.GetBoundRect());
    if (IsRectEmpty(area)) return nullptr;
    CComDib canvas;
    if (!canvas.CreateImage(area.right - area.left, area.bottom - area.top)) return nullptr;
    document.DrawCanvas(canvas, 0, 0, area);
    return canvas.DetachImage();
}

dDirectImage* make_objects(const CComposerDoc& document) {
    const CComObList& selection = document.GetSelection();
    const CComObList& objects = selection.IsEmpty() ? document.GetObjectStack() : selection;
    const std::unique_ptr<CComImage> flat(objects.Flatten(false));
    return flat ? flat->DetachImage() : nullptr;
}

bool same_pixels(const dDirectImage& a, const dDirectImage& b) {
    // The byte counts are compared first, so memcmp stays inside both buffers.
    return a.size() == b.size() && a.buffer() && b.buffer() &&
           std::memcmp(a.buffer(), b.buffer(), size_t(a.size())) == 0;
}

} // namespace

CComExportImages MakeExportImages(const CComposerDoc& document) {
    CComExportImages images;
    images.canvas = make_canvas(document);
    images.objects = make_objects(document);
    if (images.canvas && images.objects && same_pixels(*images.canvas, *images.objects)) {
        // Nobody else holds the duplicate, so it is freed here and reported as null.
        dDestroyDirectImage(images.objects);
        images.objects = nullptr;
    }
    return images;
}
