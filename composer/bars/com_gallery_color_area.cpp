/*
 * Wraps the colour grid in a scroll area and links it to the gallery: a colour the grid places
 * goes to PlaceGalleryColor for the document active at that moment, and selection queries pass
 * through to the grid.
 */
#include "composer/bars/com_gallery_color_area.h"

#include "composer/bars/com_gallery_place.h"
#include "composer/document/active_document.h"
#include "composer/widgets/com_color_view.h"

CComGalleryColorArea::CComGalleryColorArea(QWidget* parent)
    : QScrollArea(parent),
      view_(new CComColorView(nullptr, "Gallery", nullptr, CComColorView::kLayoutDrag)) {
    setFrameShape(QFrame::Box);
    setWidgetResizable(true);
    // setWidget takes ownership of the view, which was created without a parent.
    setWidget(view_);
    setFocusProxy(view_);
    view_->SetPlaceHandler([](COLORREF colour) {
        if (CComposerDoc* document = GetActiveDocument()) PlaceGalleryColor(*document, colour);
    });
}

bool CComGalleryColorArea::GetSelectedColor(uint32_t& colorref) const {
    COLORREF colour = 0;
    if (!view_->GetSelectedColor(colour)) return false;
    colorref = colour;
    return true;
}

void CComGalleryColorArea::AddUserColor(uint32_t colorref) {
    view_->AddUserColor(colorref);
}
