#pragma once
// The save dialogs of the program (Save As, Save Frame): they write GIF files, so a name
// typed without an extension gets ".gif", as the Open dialog lists only *.gif files.

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

class QWidget;

/// `name` with ".gif" added when it has no extension; a name with one is kept as it is.
std::string WithGifExtension(const std::string& name);

/// Asks where to save a GIF, starting from `proposed` (a file name, with or without its
/// folder); the dialog asks before replacing a file under the full name. Nothing when
/// cancelled.
std::optional<std::filesystem::path> AskGifSavePath(QWidget* parent, const QString& title,
                                                    const std::string& proposed);
