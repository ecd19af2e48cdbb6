#pragma once
// The recent-file list of the File menu: the most recently opened or saved documents, newest
// first, kept in the section "Recent File List" of the program's key as "File1", "File2"...

#include <filesystem>
#include <string>
#include <vector>

class CRecentFileList {
  public:
    explicit CRecentFileList(int size = 8) : size_(size) {}

    /// Reads the stored entries; empty values and entries past the list size are skipped.
    void ReadList();
    /// Writes every entry and deletes the values of the places left empty.
    void WriteList() const;

    /// Puts the path at the head, removing an older entry of the same path and dropping the
    /// oldest when the list is full.
    void Add(const std::filesystem::path& path);
    void Remove(size_t index);

    const std::vector<std::string>& entries() const { return entries_; }
    int size() const { return size_; }

  private:
    int size_;
    std::vector<std::string> entries_;
};
