/*
 * Keeps the filter rows in one constant table and answers lookups by searching it from the top, so
 * the row order is also the combo order. A kind or text that matches no row falls back to row 0 or
 * its kind, 0.
 */
#include "composer/contents/file_types.h"

namespace {

constexpr ComFileType kTypes[kComFileTypeCount] = {
    {0, "All Files"},
    {16, "Glyphon Files (*.mif)"},
    {9, "GIF Files (*.gif)"},
    {8, "JPEG Files (*.jpg;*.jpeg;*.jpe)"},
    {15, "PNG Files (*.png)"},
    {10, "Bitmap Files (*.bmp)"},
    {17, "Windows Metafile (*.wmf;*.emf)"},
    {11, "TIFF Files (*.tif;*.tiff)"},
    {12, "FlashPix Files (*.fpx)"},
    {14, "Photo CD Files (*.pcd)"},
    {13, "WXL Files (*.wxl)"},
};

} // namespace

const ComFileType* ComFileTypes() {
    return kTypes;
}

void FillFileTypeCombo(QComboBox& combo, QStringList& names) {
    for (const ComFileType& type : kTypes) {
        combo.addItem(type.text);
        names.append(type.text);
    }
}

QString FileTypeNameFromKind(int kind) {
    for (const ComFileType& type : kTypes)
        if (type.kind == kind) return type.text;
    return kTypes[0].text;
}

int FileTypeKindFromName(const QString& text) {
    for (const ComFileType& type : kTypes)
        if (text == QLatin1String(type.text)) return type.kind;
    return 0;
}

// Goes by row number, not by the combo's texts, so the combo must list the rows from index 0 in
// table order; kind 9 selects index 2.
void SelectFileTypeKind(QComboBox& combo, int kind) {
    for (int row = 0; row < kComFileTypeCount; ++row)
        if (kTypes[row].kind == kind) {
            combo.setCurrentIndex(row);
            return;
        }
    combo.setCurrentIndex(0);
}
