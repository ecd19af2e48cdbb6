#pragma once
// The Template Gallery bar: a resizable docking bar around the gallery's tab control. The
// dock window's own title bar carries its caption, "Template Gallery (page)", and its
// float and close buttons. The bar answers the main frame's relay of a gallery settings
// change (WM_COM_GALLERYLAYOUT) and places double-clicked templates on the document.

#include "composer/bars/com_sizing_bar.h"
#include "platform/message_bus.h"

class CComGalleryTab;
class CComposerDoc;

class CComGalleryBar : public CComSizingBar, public platform::MessageTarget {
  public:
    /// The size the bar starts with in every dock state.
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 300;

    explicit CComGalleryBar(QWidget* parent = nullptr);

    CComGalleryTab* GetTab() const { return tab_; }
    /// The document that double-clicked templates go into (none: they go nowhere).
    void SetDocument(CComposerDoc* document) { document_ = document; }
    /// Places the tab control inside the margins, or hides it when the bar is narrower
    /// than 50 pixels.
    void RecalcLayout() override;

  private:
    CComGalleryTab* tab_;
    CComposerDoc* document_ = nullptr;
};
