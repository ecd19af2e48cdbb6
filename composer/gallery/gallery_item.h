#pragma once
// The items of the template gallery: one thumbnail cell per file of a gallery folder, and
// the scan that makes them.

#include <cstdint>
#include <string>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

/// Kinds of file a scan takes, by ending; 0 takes every file.
enum ComGalleryTypeMask : uint32_t {
    kGalleryJPEG = 0x1,
    kGalleryGIF = 0x2,
    kGalleryBMP = 0x4,
    kGalleryTIFF = 0x8,
    kGalleryWox = 0x10,
    kGalleryFlashPix = 0x20,
    kGalleryPhotoCD = 0x40,
    kGalleryPNG = 0x80,
    kGalleryDocument = 0x100,
};

class CComGalleryItem {
  public:
    CComGalleryItem(int group, int id, int index, int folder_index, std::string path);

    int GetGroup() const { return group_; }
    int GetId() const { return id_; }
    int GetIndex() const { return index_; }
    int GetFolderIndex() const { return folder_index_; }
    const std::string& GetPath() const { return path_; }
    /// The file name without folder and extension.
    const std::string& GetTitle() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    bool IsSelected() const { return selected_; }
    void SetSelected(bool selected) { selected_ = selected; }
    bool IsVisible() const { return visible_; }

    /// Shows the item when group is 0 or its own group, and makes it use the matching cell
    /// (the cell among all items, or among its own group's).
    void SetGroupFilter(int group);
    /// The cells the item takes among all items and among its own group's.
    void SetCells(const QRect& among_all, const QRect& among_group);
    const QRect& GetCell() const { return current().cell; }
    /// Where the thumbnail and the title go inside the current cell.
    const QRect& GetImageRect() const { return current().image; }
    const QRect& GetTitleRect() const { return current().title; }
    /// Lays the item into one row: both rectangle sets become the given cell, image and
    /// title rectangles, moved right by the item's place among all items or among its own
    /// group's times the cell width. With `store_metrics` the title extent is kept for
    /// later re-layouts.
    void SetCellRects(const QRect& cell, const QRect& image, const QRect& title, int title_width,
                      int title_height, bool store_metrics);
    /// Moves both rectangle sets so that the cell's top-left corner is (x, y).
    void MoveTo(int x, int y);
    /// The largest title extent the last full layout measured.
    QSize GetTitleExtent() const { return title_extent_; }

    bool ShowsTitle() const { return show_title_; }
    void SetShowTitle(bool show) { show_title_ = show; }
    /// A gallery view's item keeps its thumbnail at most 128 x 128 and draws it scaled to
    /// its image rectangle; any other item keeps it at the image rectangle's size and draws
    /// it at its own size.
    void SetFitForView(bool fit) { fit_for_view_ = fit; }
    bool IsLoaded() const { return loaded_; }
    const QImage& GetThumbnail() const { return thumbnail_; }
    /// Reads the file's picture, reduced to the item's limit; false when it cannot be read.
    bool LoadThumbnail();
    /// Draws a visible item that meets `clip` (none: always): the thumbnail, loaded on the
    /// first draw, centred in the image rectangle, its frame and, when shown, the title.
    /// False only when the thumbnail cannot be read.
    bool Draw(QPainter& painter, bool focused, const QRect* clip);
    /// The frame around the image: 1 pixel, or 3 (focused) and 2 pixels around a selected
    /// item, drawn outwards from the image rectangle.
    void DrawFrame(QPainter& painter, bool focused) const;
    /// True inside the current cell of a visible item that has one.
    bool HitTest(const QPoint& point) const;
    /// Closes the gap that `removed` leaves: an item after it in the vector moves one
    /// place up among all items, and one after it in the same group one place up there.
    void MoveUpAfter(const CComGalleryItem& removed);

  private:
    struct Rects {
        QRect cell;
        QRect image;
        QRect title;
        void MoveTo(int x, int y);
    };
    const Rects& current() const { return filtered_ ? group_rects_ : all_rects_; }

    int group_;
    int id_;
    int index_;
    int folder_index_;
    std::string path_;
    std::string title_;
    bool selected_ = false;
    bool visible_ = true;
    bool filtered_ = false;
    bool show_title_ = true;
    bool fit_for_view_ = false;
    bool loaded_ = false;
    Rects all_rects_;
    Rects group_rects_;
    QSize title_extent_;
    QImage thumbnail_;
};

/// Appends one item per file of folder (files only, full path at most 260 characters)
/// whose kind the mask takes, sorted by name without regard to case; each gets its title,
/// path and group, an id and vector index equal to its running position, and its index
/// inside the folder. A folder that cannot be read adds nothing.
void ScanGalleryFolder(std::vector<CComGalleryItem>& items, const std::string& folder, int group,
                       uint32_t type_mask);

/// Deletes the item at `position` (nothing past the end) and moves the following items
/// into its place, their indexes and cells included; the ids stay.
void EraseGalleryItem(std::vector<CComGalleryItem>& items, size_t position);

/// The first item whose title equals the path's file name without folder and extension,
/// without regard to case; null when none.
const CComGalleryItem* FindGalleryItem(const std::vector<CComGalleryItem>& items,
                                       const std::string& path);
