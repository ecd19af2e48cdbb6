/*
 * Holds the paths in memory between ReadList and WriteList; Add and Remove reach the settings only
 * through a later WriteList.
 */
#include "platform/settings/recent_file_list.h"

#include <algorithm>

#include "platform/settings/settings_store.h"

namespace {

constexpr const char* kSection = "Recent File List";

std::string entry_name(int index) {
    return "File" + std::to_string(index + 1);
}

} // namespace

void CRecentFileList::ReadList() {
    entries_.clear();
    for (int i = 0; i < size_; ++i) {
        std::string path = ReadAppRegistryString(kSection, entry_name(i), "", false);
        // Gaps close up: with only File1 and File3 stored, the next WriteList puts the latter in
        // File2.
        if (!path.empty()) entries_.push_back(std::move(path));
    }
}

void CRecentFileList::WriteList() const {
    const std::string key = GetAppRegistryKey() + "\\" + kSection;
    for (int i = 0; i < size_; ++i) {
        if (size_t(i) < entries_.size())
            WriteRegistryString(key, entry_name(i), entries_[size_t(i)]);
        else
            DeleteAppRegistryValue(kSection, entry_name(i));
    }
}

void CRecentFileList::Add(const std::filesystem::path& path) {
    // Normalized so that "/a/../b" and "/b" match in the erase; symbolic links are not resolved.
    const std::string text = std::filesystem::absolute(path).lexically_normal().string();
    std::erase(entries_, text);
    entries_.insert(entries_.begin(), text);
    // A negative size counts as 0; cast directly, it would become a huge limit.
    if (entries_.size() > size_t(std::max(size_, 0))) entries_.resize(size_t(std::max(size_, 0)));
}

void CRecentFileList::Remove(size_t index) {
    if (index < entries_.size()) entries_.erase(entries_.begin() + std::ptrdiff_t(index));
}
