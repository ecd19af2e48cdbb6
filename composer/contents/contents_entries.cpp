#include "composer/contents/contents_entries.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <QString>

#include "toolkit/file_kind.h"

namespace fs = std::filesystem;

namespace {

constexpr std::array<int, 6> kCellSizes = {32, 48, 64, 80, 96, 128};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

/// The marker stands somewhere after the first character, not only at the end: a name
/// like "x.wave" counts, a name that is just ".wav" does not.
bool containsAfterFirst(const std::string& path, const char* marker) {
    const size_t at = lower(path).find(marker);
    return at != std::string::npos && at > 0;
}

bool present(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool lessWithoutCase(const std::string& a, const std::string& b) {
    const int order =
        QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
}

} // namespace

bool IsImageFile(const std::string& path) {
    return FileTypeFromExtension(path.c_str()) != vFileNone;
}

bool IsSoundFile(const std::string& path) {
    return containsAfterFirst(path, ".wav") || containsAfterFirst(path, ".mid");
}

bool IsStyleSheetFile(const std::string& path) {
    return containsAfterFirst(path, ".css");
}

bool IsScriptFile(const std::string& path) {
    return containsAfterFirst(path, ".js");
}

bool IsAppletFolder(const std::string& folder, const std::string& name) {
    if (folder.empty() || name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string::npos) return false;
    const fs::path dir = fs::path(folder) / name;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    const bool page = present(dir / (name + ".htm")) || present(dir / (name + ".html"));
    const bool code = present(dir / (name + ".class")) || present(dir / (name + ".jar"));
    return page && code;
}

bool IsAppletEntry(const std::string& path) {
    std::string folder;
    const std::string name = SplitPath(path, folder);
    return IsAppletFolder(folder, name);
}

std::string AppletPicture(const std::string& folder, const std::string& name) {
    if (!IsAppletFolder(folder, name)) return {};
    const fs::path picture = fs::path(folder) / name / (name + ".gif");
    return present(picture) ? picture.string() : std::string();
}

ContentsEntryKind GetEntryKind(const std::string& path) {
    if (IsImageFile(path)) return kEntryImage;
    if (IsSoundFile(path)) return kEntrySound;
    if (IsStyleSheetFile(path)) return kEntryStyleSheet;
    if (IsAppletEntry(path)) return kEntryApplet;
    if (IsScriptFile(path)) return kEntryScript;
    return kEntryOther;
}

std::string SplitPath(const std::string& path, std::string& folder) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.clear();
        return path;
    }
    folder = path.substr(0, slash);
    return path.substr(slash + 1);
}

bool FilterKeeps(int filter, const std::string& name) {
    switch (filter) {
    case 0:
        return IsImageFile(name);
    case 1:
        return false; // no file is taken for an HTML page
    case 2:
        return IsSoundFile(name);
    case 3:
        return IsStyleSheetFile(name);
    case 4:
        return false; // applet folders only
    case 5:
        return IsScriptFile(name);
    case 6:
    case 7:
        return true;
    default:
        break;
    }
    static constexpr std::array<int, 10> kFormats = {
        vFileJPEG,     vFileGIF,     vFileBMP, vFileTIFF,     vFileWox,
        vFileFlashPix, vFilePhotoCD, vFilePNG, vFileComposer, vFileMetafile};
    if (filter < 8 || filter > 17) return true;
    return FileTypeFromExtension(name.c_str()) == kFormats[size_t(filter - 8)];
}

std::vector<std::string> ScanContentsFolder(const std::string& folder, int filter, size_t limit) {
    std::vector<std::string> names;
    std::vector<std::string> applets;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (names.size() + applets.size() >= limit) break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue; // hidden entries stay out
        std::error_code kind_ec;
        if (it->is_directory(kind_ec)) {
            if ((filter == kFilterApplets || filter == kFilterFilesAndApplets) &&
                IsAppletFolder(folder, name))
                applets.push_back(name);
        } else if (FilterKeeps(filter, name)) {
            names.push_back(name);
        }
    }
    names.insert(names.end(), applets.begin(), applets.end());
    std::sort(names.begin(), names.end(), lessWithoutCase);
    return names;
}

std::string FileSizeText(uint64_t size) {
    char text[64];
    if (size < 1024)
        std::snprintf(text, sizeof text, " File Size: %ubytes", unsigned(size));
    else if (size < 1048576)
        std::snprintf(text, sizeof text, " File Size: %.1fKB", double(size) / 1024.0);
    else
        std::snprintf(text, sizeof text, " File Size: %.1fMB", double(size >> 10) / 1024.0);
    return text;
}

bool DeleteFolderTree(const std::string& path) {
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind_ec;
        const bool folder = it->is_directory(kind_ec) && !it->is_symlink(kind_ec);
        if (folder ? !DeleteFolderTree(it->path().string()) : !fs::remove(it->path(), kind_ec))
            return false;
    }
    if (ec) return false;
    return fs::remove(path, ec) && !ec;
}

int CellSizeFromIndex(int index) {
    return index >= 0 && index < int(kCellSizes.size()) ? kCellSizes[size_t(index)] : 80;
}

int IndexFromCellSize(int cell_size) {
    const auto it = std::find(kCellSizes.begin(), kCellSizes.end(), cell_size);
    return it == kCellSizes.end() ? -1 : int(it - kCellSizes.begin());
}
