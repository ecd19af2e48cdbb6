#pragma once
// The filters of the program's file dialogs.

#include <QString>

/// GIF animations, for opening and saving.
inline QString GifFileFilter() {
    return QStringLiteral("GIF Files (*.gif)");
}

/// The pictures the program reads, first, then every file.
inline QString ImageFileFilter() {
    return QStringLiteral(
        "Image Files (*.gif *.bmp *.dib *.png *.jpg *.jpeg *.tif *.tiff);;All Files (*)");
}
