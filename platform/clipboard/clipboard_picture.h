#pragma once
// The picture files that other programs put on the clipboard or in a drag (a browser's or an
// image program's copy travels as a file of one of these types).

class QMimeData;

namespace platform {

/// The MIME types of the picture files taken from other programs, lossless kinds first.
inline constexpr const char* kPictureMimeTypes[] = {"image/png", "image/bmp", "image/gif",
                                                    "image/tiff", "image/jpeg"};

/// The first of those types that `data` offers, or null.
const char* OfferedPictureMime(const QMimeData& data);

} // namespace platform
