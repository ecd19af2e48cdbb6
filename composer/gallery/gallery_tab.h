#pragma once
// The tab control of the template gallery bar: five pages, "Logo", "Button", "Frame",
// "Background" and "Other". The first four are template pages; "Other" is the contents
// manager, which the program builds. The canvas reads the current tab and the logo text
// when a template is dropped on it, so the tab order is part of the drop.

#include <functional>
#include <string>

#include <QTabWidget>

#include "composer/gallery/gallery_pages.h"

class CComGalleryView;

/// What the tab asks of an "Other" page that the program builds in its place.
class ComGalleryOtherPage {
  public:
    virtual ~ComGalleryOtherPage() = default;
    /// The program-wide display settings changed; `sender` changed them (or none).
    virtual void OnGalleryRelayout(const QWidget* sender) = 0;
};

class CComGalleryTab : public QTabWidget {
  public:
    enum Page : int { kLogo = 0, kButton = 1, kFrame = 2, kBackground = 3, kOther = 4 };

    explicit CComGalleryTab(QWidget* parent = nullptr);

    /// Makes the "Other" page in place of an empty one; the program sets it.
    using OtherPageFactory = std::function<QWidget*(QWidget* parent)>;
    static void SetOtherPageFactory(OtherPageFactory factory);
    /// Makes the background page's plain colour view; set before `InsertTabs`.
    void SetColorViewFactory(CComBackgroundPage::ColorViewFactory factory) {
        color_factory_ = std::move(factory);
    }

    /// Creates the five pages and inserts their tabs in order.
    void InsertTabs();
    /// Every template page's view takes the program-wide size and titles, and the "Other"
    /// page its list; the window that changed them (or none) is skipped.
    void RelayoutPages(const QWidget* sender = nullptr);
    /// The caption "Template Gallery (name)" of the tab, its bar and the bar's dock.
    void SetCaption(const QString& name);

    CComTemplatePage* GetPage(int page) const;
    CComGalleryView* GetView(int page) const;
    CComLogoPage* GetLogoPage() const;
    CComBackgroundPage* GetBackgroundPage() const;
    /// The logo text box's text (lines joined by CR LF), which a dropped logo takes.
    std::string GetLogoText() const;
    /// Called with a template's path when a view's thumbnail is double-clicked.
    void SetPlaceHandler(std::function<void(const std::string& path)> handler);

  private:
    CComBackgroundPage::ColorViewFactory color_factory_;
    std::function<void(const std::string&)> place_;
};
