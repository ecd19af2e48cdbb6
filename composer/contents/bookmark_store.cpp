/*
 * Keeps bookmarks as numbered subkeys with three values each, and the history as numbered values
 * of one key. Saving deletes the old key and writes the list anew, so the store mirrors what was
 * passed in. The reading calls take a section below the program's key, while the writing calls are
 * given the full key.
 */
#include "composer/contents/bookmark_store.h"

#include "platform/settings/settings_store.h"

namespace {

// The two names below are built from this one, so it must stay first.
const std::string kSection = "Settings\\Contents Mgr";
const std::string kHistory = kSection + "\\Recent File List";
const std::string kBookmarks = kSection + "\\Bookmark";

std::string numbered(size_t n) {
    return "File" + std::to_string(n);
}

} // namespace

std::vector<CComBookmark> LoadBookmarkStore() {
    std::vector<CComBookmark> bookmarks;
    for (const std::string& subkey : EnumAppRegistrySubkeys(kBookmarks)) {
        const std::string section = kBookmarks + "\\" + subkey;
        CComBookmark bookmark;
        bookmark.path = ReadAppRegistryString(section, "Path", "", false);
        // The path is read first, so an entry without one is dropped before its other values are
        // fetched.
        if (bookmark.path.empty()) continue;
        bookmark.title = ReadAppRegistryString(section, "Title", "", false);
        bookmark.kind = int(ReadAppRegistryDword(section, "Filter", 0, false));
        bookmarks.push_back(std::move(bookmark));
    }
    return bookmarks;
}

void SaveBookmarkStore(const std::vector<CComBookmark>& bookmarks) {
    // Without this, saving three bookmarks over five would leave File4 and File5 behind.
    DeleteAppRegistryKey(kBookmarks);
    for (size_t n = 1; n <= bookmarks.size(); ++n) {
        const CComBookmark& bookmark = bookmarks[n - 1];
        const std::string key = GetAppRegistryKey() + "\\" + kBookmarks + "\\" + numbered(n);
        WriteRegistryString(key, "Title", bookmark.title);
        WriteRegistryString(key, "Path", bookmark.path);
        // A negative kind survives the round trip: -1 is stored as 0xFFFFFFFF, and the load
        // converts it back to -1.
        WriteRegistryDword(key, "Filter", uint32_t(bookmark.kind));
    }
}

std::vector<std::string> LoadHistoryStore() {
    std::vector<std::string> entries;
    std::vector<std::string> names = EnumAppRegistryValues(kHistory);
    // The limit applies before empty entries are dropped, so ten names with two empty ones among
    // the first eight give six entries.
    if (names.size() > size_t(kMaxHistory)) names.resize(kMaxHistory);
    for (const std::string& name : names) {
        std::string text = ReadAppRegistryString(kHistory, name, "", false);
        if (!text.empty()) entries.push_back(std::move(text));
    }
    return entries;
}

void SaveHistoryStore(const std::vector<std::string>& entries) {
    DeleteAppRegistryKey(kHistory);
    const std::string key = GetAppRegistryKey() + "\\" + kHistory;
    // Writes every entry passed in, whereas the load reads back no more than kMaxHistory.
    for (size_t n = 1; n <= entries.size(); ++n)
        WriteRegistryString(key, numbered(n), entries[n - 1]);
}

void ClearLocationStore() {
    DeleteAppRegistryKey(kHistory);
    DeleteAppRegistryKey(kBookmarks);
}
