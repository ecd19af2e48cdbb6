#pragma once
// The filters of the program's file dialogs.

#include <QString>

/// The extension of the files the program opens and saves, without its dot.
inline constexpr const char* kGifExtension = "gif";

/// GIF animations, for opening and saving.
inline QString GifFileFilter() {
    return QStringLiteral("GIF Files (*.gif)");
}

/// The pictures the program reads, first, then every file.
inline QString ImageFileFilter() {
    return QStringLiteral(
        "Image Files (*.gif *.bmp *.dib *.png *.jpg *.jpeg *.tif *.tiff);;All Files (*)");
}
