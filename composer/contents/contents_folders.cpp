#include "composer/contents/contents_folders.h"

#include <filesystem>
#include <system_error>

#include "platform/settings/settings_store.h"

namespace {

std::string below_top(const char* folders) {
    return GetTopFolder() + "/" + folders;
}

} // namespace

std::string GetSampleFolder() {
    return below_top("sample");
}
std::string GetSampleImageFolder() {
    return below_top("sample/image");
}
std::string GetSampleGlyphonFolder() {
    return below_top("sample/glyphon");
}
std::string GetTemplateFolder() {
    return below_top("template");
}
std::string GetTemplateImageFolder() {
    return below_top("template/image");
}

std::string ConvertSeparators(const std::string& text, bool to_slash) {
    // UTF-8 never uses bytes below 0x80 inside a multibyte character, so a byte-wise swap
    // cannot split one.
    const char from = to_slash ? '\\' : '/';
    const char to = to_slash ? '/' : '\\';
    std::string out = text;
    for (char& c : out)
        if (c == from) c = to;
    return out;
}

bool IsFolderPath(const std::string& path) {
    std::string folder = path;
    const bool after_colon = folder.size() >= 2 && folder[folder.size() - 2] == ':';
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\') && !after_colon)
        folder.pop_back();
    if (folder.size() == 2 && folder[1] == ':') return true;
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(folder, ec);
}
