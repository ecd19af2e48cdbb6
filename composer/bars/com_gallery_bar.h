#pragma once
// The Template Gallery bar: a resizable docking bar around the gallery's tab control. The
// dock window's own title bar carries its caption, "Template Gallery (page)", and its
// float and close buttons. The bar answers the main frame's relay of a gallery settings
// change (WM_COM_GALLERYLAYOUT) and places double-clicked templates on the document.
// Keys typed in the gallery stay in it: the main window's keys that remove the canvas's
// selection (Delete, Cut) do not reach the canvas from here.

#include <functional>

#include "composer/bars/com_sizing_bar.h"
#include "platform/messages/message_bus.h"

class CComGalleryTab;
class CComposerDoc;

class CComGalleryBar : public CComSizingBar, public platform::MessageTarget {
  public:
    /// The size the bar starts with in every dock state.
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 300;

    explicit CComGalleryBar(QWidget* parent = nullptr);

    CComGalleryTab* GetTab() const { return tab_; }
    /// Where double-clicked templates go: `source` gives the program's document at the
    /// moment of the double-click (null, or no source: they go nowhere). The program
    /// replaces its document on New and Open, so the bar keeps none of its own.
    void SetDocumentSource(std::function<CComposerDoc*()> source) {
        document_source_ = std::move(source);
    }
    /// Places the tab control inside the margins, or hides it when the bar is narrower
    /// than 50 pixels.
    void RecalcLayout() override;

  protected:
    bool event(QEvent* event) override;

  private:
    CComGalleryTab* tab_;
    std::function<CComposerDoc*()> document_source_;
};
