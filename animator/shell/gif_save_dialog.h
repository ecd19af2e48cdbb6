#pragma once
// The save dialogs of the program (Save As, Save Frame): they write GIF files, so a name
// typed without an extension, or with the extension of another picture kind, gets ".gif"
// ("anim2.png" is saved as "anim2.png.gif"): the bytes are a GIF's, and the Open dialog
// lists only *.gif files.

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

class QWidget;

/// `name` with ".gif" added when it has no extension or one of another picture kind (or of
/// a document or metafile the programs read); a name with another extension is kept.
std::string WithGifExtension(const std::string& name);

/// Asks where to save a GIF, starting from `proposed` (a file name, with or without its
/// folder); the dialog gives the name its extension and then asks before replacing a file
/// of the full name. Nothing when cancelled.
std::optional<std::filesystem::path> AskGifSavePath(QWidget* parent, const QString& title,
                                                    const std::string& proposed);
