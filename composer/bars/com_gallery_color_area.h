#pragma once
// The plain colours of the gallery's Background page: the colour grid in its gallery
// layout (6 columns, centred, a click drags the colour out, a double click makes it the
// active document's background) with the user colours of the section "Gallery", scrolled
// when the page is smaller than the grid.

#include <QScrollArea>

#include "composer/gallery/gallery_pages.h"

class CComColorView;

class CComGalleryColorArea : public QScrollArea, public ComGalleryColorView {
  public:
    explicit CComGalleryColorArea(QWidget* parent = nullptr);

    CComColorView* GetColorView() const { return view_; }

    // ComGalleryColorView
    QWidget* Widget() override { return this; }
    bool GetSelectedColor(uint32_t& colorref) const override;
    void AddUserColor(uint32_t colorref) override;

  private:
    CComColorView* view_;
};
