#pragma once
// The Object Stack bar: a docking bar of a fixed width (the column's, or the caption's when
// that is wider) around the thumbnail list of the
// document's objects. The dock window's own title bar carries its caption and its float and
// close buttons.

#include "composer/bars/com_sizing_bar.h"

class CComObjectStackView;
class CComposerDoc;

class CComObjectStackBar : public CComSizingBar {
  public:
    /// The bar's width: a column of thumbnails, the scroll bar and the margins.
    static int BarWidth();

    CComObjectStackBar(CComposerDoc& document, QWidget* parent = nullptr);

    CComObjectStackView* GetView() const { return view_; }
    /// Places the list inside the margins, or hides it when the bar is narrower than 50.
    void RecalcLayout() override;

  private:
    CComObjectStackView* view_;
};
