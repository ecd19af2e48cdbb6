#pragma once
// Names another user may give a folder that others open files from, so that a message naming
// such a file says what that user wrote or hides the program's own words: markup, line and
// paragraph separators, and the format characters that turn the rest of a line round or are
// not seen. With each, how the programs' messages show it: as written, with its separators
// and format characters as their codes.

#include <QString>

struct OutsideName {
    const char* what;  ///< the trick, for a test's trace
    const char* name;  ///< the name, UTF-8; a '/' in it makes it folders in folders
    const char* shown; ///< how a message shows it
};

inline constexpr OutsideName kOutsideNames[] = {
    {"markup", "<b>x</b><font color=red>Choose Restore Before</font>",
     "<b>x</b><font color=red>Choose Restore Before</font>"},
    {"line separator", "a\u2028Choose Restore Before", "a\\u2028Choose Restore Before"},
    {"paragraph separator", "a\u2029Choose Restore Before", "a\\u2029Choose Restore Before"},
    {"right-to-left override", "x\u202eerofeB erotseR esoohC", "x\\u202eerofeB erotseR esoohC"},
    {"isolates and marks", "a\u2067b\u2069\u200fc\u200b", "a\\u2067b\\u2069\\u200fc\\u200b"},
};

/// Whether `text` holds a character that changes how the rest of a message reads: a line or
/// paragraph separator, or a format character (direction marks, overrides and isolates, and
/// characters that are not seen).
inline bool HoldsFormatOrSeparator(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Format || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            return true;
    return false;
}
