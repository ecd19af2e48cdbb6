#pragma once
// JPEG files of the library's writer and their scans, for fixtures that give a progressive
// file more of them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/model/image.h"
#include "formats/jpeg/jpeg_image_file.h"
#include "formats/jpeg/jpeg_image_info.h"

namespace jpeg_scans {

/// A flat side x side picture of the library's writer with 2 x 2 chroma, baseline or
/// progressive (libjpeg's ten-scan script, whose last scan refines every luminance block).
inline std::vector<uint8_t> flat_file(int side, bool progressive) {
    dDirectImage picture;
    picture.set_dimension(side, side, nullptr);
    dJPGImageFile writer;
    dJPGImageInfo settings;
    settings.h_sample_factor = settings.v_sample_factor = 2;
    settings.progressive_mode = progressive;
    writer.set_imageinfo(settings);
    writer.set_image(&picture, false);
    std::vector<uint8_t> file(1 << 20);
    file.resize(size_t(std::max(0L, writer.write(file.data(), int(file.size())))));
    return file;
}

/// The scans of a file: entropy-coded data stuffs every FF byte, so FF DA starts a scan.
inline int count(const std::vector<uint8_t>& bytes) {
    int scans = 0;
    for (size_t at = 0; at + 1 < bytes.size(); ++at)
        scans += bytes[at] == 0xFF && bytes[at + 1] == 0xDA;
    return scans;
}

/// The file with its last scan repeated `times` times before its end of image.
inline std::vector<uint8_t> repeat_last(const std::vector<uint8_t>& bytes, int times) {
    size_t last_scan = 0;
    for (size_t at = 0; at + 1 < bytes.size(); ++at)
        if (bytes[at] == 0xFF && bytes[at + 1] == 0xDA) last_scan = at;
    const size_t end = bytes.size() - 2; // the end of image
    std::vector<uint8_t> file(bytes.begin(), bytes.begin() + long(end));
    for (int i = 0; i < times; ++i)
        file.insert(file.end(), bytes.begin() + long(last_scan), bytes.begin() + long(end));
    file.insert(file.end(), {0xFF, 0xD9});
    return file;
}

} // namespace jpeg_scans
