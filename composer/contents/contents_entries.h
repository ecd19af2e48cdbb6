#pragma once
// What the contents file list knows about the entries of a folder without a window: their
// kinds, the file-type filters, the folder scan with its sorted name list, applet folders,
// the tooltip's size text and the removal of a whole folder tree.

#include <cstdint>
#include <string>
#include <vector>

/// Entry kinds, in the order they are tested.
enum ContentsEntryKind : int {
    kEntryImage = 1,
    kEntryHtml = 2,
    kEntrySound = 3,
    kEntryStyleSheet = 4,
    kEntryApplet = 5,
    kEntryScript = 6,
    kEntryOther = 7,
};

/// Filter codes of `ShowFolder`: 0..7 by entry kind, 8..17 one file format each; every
/// other code keeps every file.
inline constexpr int kFilterImages = 0;
inline constexpr int kFilterApplets = 4;
inline constexpr int kFilterFilesAndApplets = 6;
inline constexpr int kFilterAllFiles = 7;

bool IsImageFile(const std::string& path);
bool IsSoundFile(const std::string& path);
bool IsStyleSheetFile(const std::string& path);
bool IsScriptFile(const std::string& path);
/// `folder/name` is a directory holding name.htm or name.html and name.class or name.jar.
bool IsAppletFolder(const std::string& folder, const std::string& name);
/// The path names an applet folder of its parent folder.
bool IsAppletEntry(const std::string& path);
/// The applet folder's picture, `folder/name/name.gif`, when it is an applet with one;
/// empty otherwise.
std::string AppletPicture(const std::string& folder, const std::string& name);
ContentsEntryKind GetEntryKind(const std::string& path);

/// The name after the last "/" and, in `folder`, the text before it; a path without "/"
/// is all name with an empty folder.
std::string SplitPath(const std::string& path, std::string& folder);

/// Whether a file of that name stays in the list under the filter code (applet folders
/// are added apart).
bool FilterKeeps(int filter, const std::string& name);

/// The names a folder shows under the filter, sorted without regard to case: its visible
/// files that pass the filter and, for filters 4 and 6, its applet folders. A folder that
/// cannot be listed gives an empty list; at most `limit` entries are kept.
std::vector<std::string> ScanContentsFolder(const std::string& folder, int filter,
                                            size_t limit = 100000);

/// The tooltip's size text: " File Size: %ubytes" below 1 KB, " File Size: %.1fKB" below
/// 1 MB, " File Size: %.1fMB" above.
std::string FileSizeText(uint64_t size);

/// Removes the folder with everything below it; symbolic links are removed, never
/// followed. Stops at the first entry that cannot be removed and returns false then.
bool DeleteFolderTree(const std::string& path);

/// Cell side in pixels of a program-wide size index: 0..5 give 32..128, anything else 80.
int CellSizeFromIndex(int index);
/// The size index of a cell side; -1 when it is none of the six.
int IndexFromCellSize(int cell_size);
