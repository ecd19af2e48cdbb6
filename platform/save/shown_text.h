#pragma once
// Outside text in the programs' messages: a path, a file's or a folder's name, which another
// user may have chosen. A message shows it as it is written, never as markup, and shows the
// characters that would change how the rest of the message reads as their codes: control
// characters (a line break in a folder's name), format characters (U+202E turns the rest of
// a line round, U+200B is not seen) and the line and paragraph separators U+2028 and U+2029.
// No outside text can then pass for words of ours or hide them.

#include <QString>

#include <filesystem>
#include <string>

class QMessageBox;

namespace platform {

/// `text` as a message shows it: each control character as \x and two hex digits (\x0a),
/// each format character and line or paragraph separator as \u and four hex digits (\u202e),
/// or \U and eight beyond the first plane. Everything else is left as it is.
QString ShownText(const QString& text);

/// A path as a message shows it (ShownText of its characters).
QString ShownPath(const std::filesystem::path& path);

/// ShownPath for messages written as std::string (UTF-8).
std::string ShownPathText(const std::filesystem::path& path);

/// A tool tip that shows `text` as ShownText shows it, on one line: Qt takes a tip that looks
/// like markup for markup, so the tip is `text` escaped in markup of its own.
QString PlainToolTip(const QString& text);

/// Makes `box` show its text and informative text as plain text: markup in them shows as
/// the characters it is written with. Every message box of the programs is made so as it is
/// first shown (InstallDialogFrames); a box whose text holds outside text calls it too.
void UsePlainText(QMessageBox& box);

} // namespace platform
