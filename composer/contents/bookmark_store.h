#pragma once
// The contents manager's folder history and bookmarks in the user's settings, below the
// program's key in "Settings\Contents Mgr".

#include <string>
#include <vector>

/// A named folder with the file-type kind it is shown with.
struct CComBookmark {
    std::string title;
    std::string path;
    int kind = 0;
    bool operator==(const CComBookmark&) const = default;
};

/// The most history entries the page keeps.
inline constexpr int kMaxHistory = 8;

/// The stored bookmarks in the store's order; a bookmark without a path is skipped.
std::vector<CComBookmark> LoadBookmarkStore();
/// Replaces every stored bookmark with `bookmarks`, numbered File1 upward.
void SaveBookmarkStore(const std::vector<CComBookmark>& bookmarks);
/// The first eight stored history entries in the store's order, empty ones left out.
std::vector<std::string> LoadHistoryStore();
/// Replaces the stored history with `entries`, numbered File1 upward.
void SaveHistoryStore(const std::vector<std::string>& entries);
/// Forgets the stored history and bookmarks.
void ClearLocationStore();
