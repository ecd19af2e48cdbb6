#include "composer/gallery/gallery_item.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "toolkit/file_kind.h"

namespace {

constexpr size_t kMaxPath = 260;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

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

bool taken(const std::string& path, uint32_t type_mask) {
    return type_mask == 0 || (mask_bit(FileTypeFromExtension(path.c_str())) & type_mask) != 0;
}

} // namespace

CComGalleryItem::CComGalleryItem(int group, int id, int index, int folder_index, std::string path)
    : group_(group), id_(id), index_(index), folder_index_(folder_index), path_(std::move(path)),
      title_(title_of(path_)) {}

void CComGalleryItem::SetGroupFilter(int group) {
    visible_ = group == 0 || group == group_;
    filtered_ = group != 0;
}

void CComGalleryItem::SetCells(const QRect& among_all, const QRect& among_group) {
    all_cell_ = among_all;
    group_cell_ = among_group;
}

bool CComGalleryItem::HitTest(const QPoint& point) const {
    return visible_ && !GetCell().isEmpty() && GetCell().contains(point);
}

void CComGalleryItem::MoveUpAfter(const CComGalleryItem& removed) {
    if (index_ > removed.index_) {
        --index_;
        all_cell_.translate(-removed.all_cell_.width(), 0);
    }
    if (group_ == removed.group_ && folder_index_ > removed.folder_index_) {
        --folder_index_;
        group_cell_.translate(-removed.group_cell_.width(), 0);
    }
}

void EraseGalleryItem(std::vector<CComGalleryItem>& items, size_t position) {
    if (position >= items.size()) return;
    const CComGalleryItem removed = items[position];
    items.erase(items.begin() + std::ptrdiff_t(position));
    for (CComGalleryItem& item : items)
        item.MoveUpAfter(removed);
}

void ScanGalleryFolder(std::vector<CComGalleryItem>& items, const std::string& folder, int group,
                       uint32_t type_mask) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code kind_error;
        if (!entry.is_regular_file(kind_error)) continue;
        const std::string path = entry.path().string();
        if (path.size() <= kMaxPath && taken(path, type_mask)) paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return lower(std::filesystem::path(a).filename().string()) <
               lower(std::filesystem::path(b).filename().string());
    });
    int folder_index = 0;
    for (const std::string& path : paths) {
        const int position = int(items.size());
        items.emplace_back(group, position, position, folder_index++, path);
    }
}

const CComGalleryItem* FindGalleryItem(const std::vector<CComGalleryItem>& items,
                                       const std::string& path) {
    const std::string wanted = lower(title_of(path));
    for (const CComGalleryItem& item : items)
        if (lower(item.GetTitle()) == wanted) return &item;
    return nullptr;
}
