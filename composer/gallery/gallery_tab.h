#pragma once
// The tab control of the template gallery bar: five pages (logos, buttons, frames,
// backgrounds and other templates), each a view of the gallery files of its folders.

#include <functional>
#include <string>
#include <vector>

#include <QListWidget>
#include <QTabWidget>

#include "composer/gallery/gallery_item.h"

/// One page: the items of its gallery folders as thumbnails with their titles.
class CComGalleryView : public QListWidget {
  public:
    /// folders: {folder, group} pairs scanned in order.
    explicit CComGalleryView(std::vector<std::pair<std::string, int>> folders,
                             QWidget* parent = nullptr);

    /// Scans the folders again and shows their items at the program-wide cell size.
    void Relayout();
    const std::vector<CComGalleryItem>& Items() const { return items_; }

  private:
    std::vector<std::pair<std::string, int>> folders_;
    std::vector<CComGalleryItem> items_;
};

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
    /// The thumbnails' edge in pixels, shared by every page.
    static constexpr int kThumbnailSize = 64;

    explicit CComGalleryTab(QWidget* parent = nullptr);

    /// Makes the "Other" page in place of a plain gallery view; the program sets it.
    using OtherPageFactory = std::function<QWidget*(QWidget* parent)>;
    static void SetOtherPageFactory(OtherPageFactory factory);

    /// Inserts the five pages in their order, each with its tool tip.
    void InsertTabs();
    /// Lays every page out again; the view that changed the setting (or none) is skipped.
    void RelayoutPages(const QWidget* sender = nullptr);
    CComGalleryView* GetView(int page) const;
};
