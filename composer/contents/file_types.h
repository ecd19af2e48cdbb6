#pragma once
// The contents manager's file-type filter: eleven rows of a kind code and its text, in the
// order the file-type combo boxes list them.

#include <QComboBox>
#include <QStringList>

#include <string>

/// One row of the file-type filter.
struct ComFileType {
    int kind;
    const char* text;
};

/// The eleven rows in combo order.
const ComFileType* ComFileTypes();
inline constexpr int kComFileTypeCount = 11;

/// Adds the eleven texts to the combo and appends each to `names`.
void FillFileTypeCombo(QComboBox& combo, QStringList& names);
/// The text of the first row with that kind; "All Files" when none has it.
QString FileTypeNameFromKind(int kind);
/// The kind of the first row whose text equals `text` exactly; 0 when none does.
int FileTypeKindFromName(const QString& text);
/// Selects the row with that kind, or row 0 when none has it.
void SelectFileTypeKind(QComboBox& combo, int kind);
