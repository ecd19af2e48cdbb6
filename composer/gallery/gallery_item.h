#pragma once
// The items of the template gallery: one thumbnail cell per file of a gallery folder, and
// the scan that makes them.

#include <cstdint>
#include <string>
#include <vector>

#include <QPoint>
#include <QRect>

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
    const QRect& GetCell() const { return filtered_ ? group_cell_ : all_cell_; }
    /// True inside the current cell of a visible item that has one.
    bool HitTest(const QPoint& point) const;
    /// Closes the gap that `removed` leaves: an item after it in the vector moves one
    /// place up among all items, and one after it in the same group one place up there.
    void MoveUpAfter(const CComGalleryItem& removed);

  private:
    int group_;
    int id_;
    int index_;
    int folder_index_;
    std::string path_;
    std::string title_;
    bool selected_ = false;
    bool visible_ = true;
    bool filtered_ = false;
    QRect all_cell_;
    QRect group_cell_;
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
