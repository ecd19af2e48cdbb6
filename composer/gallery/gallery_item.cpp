/*
 * Creates gallery items from folders, lays them out in a row and draws them. An item has two sets
 * of rectangles, one for its place among all items and one for its place within its group.
 * Scanning assigns the indexes, the layout turns them into positions, and drawing loads the
 * thumbnail when it is first needed. Removal must go through EraseGalleryItem, which closes the
 * gap in both numberings.
 */
#include "composer/gallery/gallery_item.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "composer/gallery/gallery_thumbnail.h"
#include "toolkit/file_kind.h"

namespace {

constexpr size_t kMaxPath = 260;

// The unsigned parameter matters: passing a negative char to `tolower` is undefined.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Drops the folder and the last extension only: "a/Rose.old.tif" gives "Rose.old".
std::string title_of(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

uint32_t mask_bit(vFileKind kind) {
    switch (kind) {
    case vFileJPEG:
        return kGalleryJPEG;
    case vFileGIF:
        return kGalleryGIF;
    case vFileBMP:
        return kGalleryBMP;
    case vFileTIFF:
        return kGalleryTIFF;
    case vFileWox:
        return kGalleryWox;
    case vFileFlashPix:
        return kGalleryFlashPix;
    case vFilePhotoCD:
        return kGalleryPhotoCD;
    case vFilePNG:
        return kGalleryPNG;
    case vFileComposer:
        return kGalleryDocument;
    default:
        return 0;
    }
}

// A mask of 0 takes every file, even of an unknown kind; with any other mask a kind without a bit
// is refused.
bool taken(const std::string& path, uint32_t type_mask) {
    return type_mask == 0 || (mask_bit(FileTypeFromExtension(path.c_str())) & type_mask) != 0;
}

} // namespace

// The title is made from the member, since the parameter has been moved from. This relies on
// `path_` being declared before `title_`.
CComGalleryItem::CComGalleryItem(int group, int id, int index, int folder_index, std::string path)
    : group_(group), id_(id), index_(index), folder_index_(folder_index), path_(std::move(path)),
      title_(title_of(path_)) {}

// Group 0 stands for all items and switches the filter off.
void CComGalleryItem::SetGroupFilter(int group) {
    visible_ = group == 0 || group == group_;
    filtered_ = group != 0;
}

void CComGalleryItem::SetCells(const QRect& among_all, const QRect& among_group) {
    all_rects_.cell = among_all;
    group_rects_.cell = among_group;
}

// The offset is taken before the cell moves, so image and title keep their places relative to it.
void CComGalleryItem::Rects::MoveTo(int x, int y) {
    const QPoint by = QPoint(x, y) - cell.topLeft();
    cell.translate(by);
    image.translate(by);
    title.translate(by);
}

// With cells 86 wide starting at 0, an item with index 3 and folder index 1 lands at x = 258 among
// all and at x = 86 within its group.
void CComGalleryItem::SetCellRects(const QRect& cell, const QRect& image, const QRect& title,
                                   int title_width, int title_height, bool store_metrics) {
    all_rects_ = {cell, image, title};
    group_rects_ = all_rects_;
    all_rects_.MoveTo(cell.left() + index_ * cell.width(), cell.top());
    group_rects_.MoveTo(cell.left() + folder_index_ * cell.width(), cell.top());
    if (store_metrics) title_extent_ = QSize(title_width, title_height);
}

void CComGalleryItem::MoveTo(int x, int y) {
    all_rects_.MoveTo(x, y);
    group_rects_.MoveTo(x, y);
}

bool CComGalleryItem::HitTest(const QPoint& point) const {
    return visible_ && !GetCell().isEmpty() && GetCell().contains(point);
}

// The two numberings are closed separately, as an item behind the removed one may belong to
// another group. `id_` keeps its value.
void CComGalleryItem::MoveUpAfter(const CComGalleryItem& removed) {
    if (index_ > removed.index_) {
        --index_;
        all_rects_.MoveTo(index_ * all_rects_.cell.width(), all_rects_.cell.top());
    }
    if (group_ == removed.group_ && folder_index_ > removed.folder_index_) {
        --folder_index_;
        group_rects_.MoveTo(folder_index_ * group_rects_.cell.width(), group_rects_.cell.top());
    }
}

// On failure the previous thumbnail stays.
bool CComGalleryItem::LoadThumbnail() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Gallery views keep 128 x 128 and scale on drawing, so a size change reads nothing.
    const QSize limit = fit_for_view_ ? QSize(128, 128) : GetImageRect().size();
    QImage picture = LoadGalleryThumbnail(path_, limit.isEmpty() ? QSize(128, 128) : limit);
    // Override cursors are stacked, so this must pair with the call above on the failure path too.
    QGuiApplication::restoreOverrideCursor();
    if (picture.isNull()) return false;
    thumbnail_ = std::move(picture);
    return true;
}

// False means only that the thumbnail could not be loaded; hidden or clipped items return true
// without reading their file.
bool CComGalleryItem::Draw(QPainter& painter, bool focused, const QRect* clip) {
    if (!visible_) return true;
    if (clip && !GetCell().adjusted(0, 0, 1, 1).intersects(*clip)) return true;
    // The flag is set only on success, so a failed load is tried again at the next draw.
    if (!loaded_) {
        if (!LoadThumbnail()) return false;
        loaded_ = true;
    }
    const QRect box = GetImageRect();
    QSize size = thumbnail_.size();
    // A 128 x 96 thumbnail in a 64 x 64 box becomes 64 x 48 and is then centred, 8 pixels below
    // the top.
    if (fit_for_view_) size.scale(box.size(), Qt::KeepAspectRatio);
    const QRect target(box.left() + (box.width() - size.width()) / 2,
                       box.top() + (box.height() - size.height()) / 2, size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, thumbnail_);
    painter.restore();
    DrawFrame(painter, focused);
    if (show_title_) {
        painter.save();
        painter.setPen(QGuiApplication::palette().color(QPalette::WindowText));
        const QRect title = GetTitleRect();
        // Drawn without clipping: a title wider than its cell runs over the neighbours.
        painter.drawText(QRect(title.center().x() - 2000, title.top(), 4000, title.height()),
                         Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(title_));
        painter.restore();
    }
    return true;
}

void CComGalleryItem::DrawFrame(QPainter& painter, bool focused) const {
    const QPalette colours = QGuiApplication::palette();
    const QColor colour = selected_ && focused ? colours.color(QPalette::Highlight)
                                               : colours.color(QPalette::WindowText);
    const int width = selected_ ? (focused ? 3 : 2) : 1;
    // The frame grows outward with its width: at 3 it starts 2 pixels outside the image, and the
    // last ring lies on the image's edge.
    const QRect outer = GetImageRect().adjusted(-(width - 1), -(width - 1), width - 1, width - 1);
    painter.save();
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen paints a rectangle one pixel wider and taller than its size, hence the extra
    // 1.
    for (int ring = 0; ring < width; ++ring)
        painter.drawRect(outer.adjusted(ring, ring, -ring - 1, -ring - 1));
    painter.restore();
}

void EraseGalleryItem(std::vector<CComGalleryItem>& items, size_t position) {
    if (position >= items.size()) return;
    // A copy is needed because erasing shifts later items into this slot.
    const CComGalleryItem removed = items[position];
    items.erase(items.begin() + std::ptrdiff_t(position));
    for (CComGalleryItem& item : items)
        item.MoveUpAfter(removed);
}

void ScanGalleryFolder(std::vector<CComGalleryItem>& items, const std::string& folder, int group,
                       uint32_t type_mask) {
    std::vector<std::string> paths;
    std::error_code error;
    // With the error code, a folder that cannot be opened yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code kind_error;
        if (!entry.is_regular_file(kind_error)) continue;
        const std::string path = entry.path().string();
        if (path.size() <= kMaxPath && taken(path, type_mask)) paths.push_back(path);
    }
    // Directory order is unspecified, so sorting by name without regard to case gives a stable
    // display order.
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return lower(std::filesystem::path(a).filename().string()) <
               lower(std::filesystem::path(b).filename().string());
    });
    // The folder index restarts with each scan while the position continues: after 5 existing
    // items the first new one gets position 5 and folder index 0.
    int folder_index = 0;
    for (const std::string& path : paths) {
        const int position = int(items.size());
        items.emplace_back(group, position, position, folder_index++, path);
    }
}

// Folder and extension are ignored, so "x/Rose.TIF" finds "y/rose.bmp"; the first match wins. The
// pointer refers into the vector and is invalid once that reallocates or loses items.
const CComGalleryItem* FindGalleryItem(const std::vector<CComGalleryItem>& items,
                                       const std::string& path) {
    const std::string wanted = lower(title_of(path));
    for (const CComGalleryItem& item : items)
        if (lower(item.GetTitle()) == wanted) return &item;
    return nullptr;
}
