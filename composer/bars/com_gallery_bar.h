#pragma once
// The Template Gallery bar: a resizable docking bar around the gallery's tab control. The
// dock window's own title bar carries its caption and its float and close buttons.

#include "composer/bars/com_sizing_bar.h"

class CComGalleryTab;

class CComGalleryBar : public CComSizingBar {
  public:
    /// The size the bar starts with in every dock state.
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 300;

    explicit CComGalleryBar(QWidget* parent = nullptr);

    CComGalleryTab* GetTab() const { return tab_; }
    /// Places the tab control inside the margins, or hides it when the bar is narrower
    /// than 50 pixels.
    void RecalcLayout() override;

  private:
    CComGalleryTab* tab_;
};
