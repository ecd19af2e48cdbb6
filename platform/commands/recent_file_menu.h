#pragma once
// The recent files of a File menu: one entry a file, "&1 name" and so on, each bound to its
// command, with the full path as its tip.

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace platform {

class CommandActions;

/// Inserts an entry for each of `paths` (newest first) before `before`, bound to `firstId`
/// and the ids after it, and a separator after them when there are any. The actions made,
/// for the caller to delete when the list changes.
std::vector<QAction*> InsertRecentFileActions(QMenu& menu, QAction* before,
                                              const std::vector<std::string>& paths,
                                              CommandActions& actions, uint32_t firstId);

} // namespace platform
