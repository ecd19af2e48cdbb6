#pragma once
// Small damaged pictures of every kind the loader reads, each with the cause a user must be
// told when it does not open: the one table the loader's tests and the Animator's Insert
// Image test share, so that both programs name the same cause for the same file.

#include <string>
#include <vector>

#include "support/bmp_bytes.h"
#include "support/gif_bytes.h"

namespace damaged_pictures {

/// The loader's causes (vErrorText) that the table names.
inline constexpr const char* kEndsEarly = "the file is damaged: it ends early";
inline constexpr const char* kDamaged = "the file is damaged or is not an image of its kind";
inline constexpr const char* kNotAPicture = "the file is not a picture of a kind the program reads";

struct Case {
    std::string name; ///< the file's name, whose ending the Animator reads it by
    Bytes bytes;
    int status;        ///< the image handle's toolkit status (vStatusToCode)
    const char* cause; ///< the handle's failure_cause, and the line under the message
    /// The Composer's cause where its own check of the file's bytes says more.
    const char* composer_cause = nullptr;
};

/// A little-endian TIFF of 4 x 4 grey pixels in one uncompressed strip, cut `cut` bytes
/// before its end (inside the strip).
inline Bytes tiff_with_cut_strip(int cut) {
    BmpBytes t; // the same little-endian builder
    t.text("II").u16(42).u32(8);
    const unsigned entries[][3] = {
        {256, 3, 4}, {257, 3, 4},  {258, 3, 8},
        {259, 3, 1}, {262, 3, 1},  {273, 4, 8 + 2 + 8 * 12 + 4}, // the strip follows the directory
        {278, 3, 4}, {279, 4, 16},
    };
    t.u16(8);
    for (const auto& e : entries)
        t.u16(e[0]).u16(e[1]).u32(1).u32(e[2]);
    t.u32(0).zeros(16);
    t.bytes.resize(t.bytes.size() - size_t(cut));
    return t.bytes;
}

/// A 16 x 16 24-bit BMP file cut `cut` bytes before its end.
inline Bytes cut_bmp(int cut) {
    BmpSpec spec;
    spec.width = spec.height = 16;
    spec.pixels.assign(16 * 16 * 3, 0x80);
    Bytes bytes = bmp_file(spec);
    bytes.resize(bytes.size() - size_t(cut));
    return bytes;
}

inline std::vector<Case> cases() {
    GifBytes whole;
    whole.start(4, 3, 2).image(4, 3, Bytes(12, 1)).end();
    GifBytes flat; // an image of no height, its data and the trailer all there
    flat.start(4, 3, 2).descriptor(0, 0, 4, 0).raw({2, 2, 0x4C, 0x01, 0, 0x3B});
    GifBytes cut_in_frame; // cut inside the first frame's descriptor
    cut_in_frame.start(4, 3, 2).raw({0x2C, 0, 0, 0, 0});
    // A PNG whose header chunk fails its checksum.
    const Bytes bad_png = {137, 80, 78, 71, 13, 10, 26, 10,  0,   0,   0,   13,   'I',  'H',  'D',
                           'R', 0,  0,  0,  4,  0,  0,  0,   4,   8,   2,   0,    0,    0,    0,
                           0,   0,  0,  0,  0,  0,  0,  'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    // Start of image and a JFIF segment, and nothing of the picture.
    const Bytes jpeg_header = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',
                               0,    1,    1,    0,    0, 1,  0,   1,   0,   0};
    const Bytes text = {'t', 'h', 'e', 's', 'e', ' ', 'a', 'r', 'e', ' ', 'n', 'o', 't', 'e', 's',
                        ',', ' ', 'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    return {
        {"whole.gif", whole.b, 0, ""},
        {"cut-strip.tif", tiff_with_cut_strip(8), -3, kEndsEarly},
        // The header points at a directory past the file's end.
        {"header.tif", Bytes{'I', 'I', 42, 0, 8, 0, 0, 0}, -3, kEndsEarly},
        {"header.jpg", jpeg_header, -9, kDamaged},
        {"thirteen.gif", Bytes(whole.b.begin(), whole.b.begin() + 13), -3, kEndsEarly},
        {"cut-frame.gif", cut_in_frame.b, -3, kEndsEarly},
        {"no-height.gif", flat.b, -9, kDamaged},
        {"bad-checksum.png", bad_png, -9, kDamaged},
        {"cut.bmp", cut_bmp(100), -9, kDamaged},
        {"notes.png", text, -100, kNotAPicture,
         "the file is not a picture or a document of the program"},
    };
}

} // namespace damaged_pictures
