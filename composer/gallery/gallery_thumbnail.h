#pragma once
// The picture a gallery cell shows for its file: read through the toolkit's image handle,
// so every format the programs read shows (TIFF shapes, GIF strip pictures, JPEG
// textures), and a composer document shows its first stored page, the rendered canvas.

#include <string>

#include <QImage>
#include <QSize>

#include "core/model/monitor.h"

/// The file's picture fitted into `box` (never enlarged); a null image when it cannot be
/// read. The monitor, when given, hears the read's progress and may cancel it (a null image
/// then).
QImage LoadGalleryThumbnail(const std::string& path, const QSize& box,
                            const dMonitorArg* monitor = nullptr);
