/*
 * Converts BMP rasters to direct and pseudo images and back. The in-place forms check that both
 * sides agree in size and that the raster's depth fits, then pass rows through a row decoder or
 * encoder; the 8-bit form from direct pixels leaves the work to the dither engine. They set their
 * error codes on the direct or pseudo image, whichever way the pixels go. The creating forms build
 * the target, run the in-place form on it, and leave the failure code with the source.
 */
#include "formats/bmp/bmp_transform.h"

#include <algorithm>
#include <new>

#include "compose/dither_engine.h"
#include "core/model/colormap_exports.h"
#include "core/model/operation_frame.h"
#include "formats/bmp/bmp_pixel_cursor.h"
#include "formats/bmp/bmp_pixels.h"

namespace {

// Row of the raster that holds picture row y (top row 0), whatever the stored order.
const uint8_t* picture_row(const dBMPImage& bmp, int32_t y) {
    // In a bottom-up raster of 10 rows, picture row 0 is stored row 9 and picture row 9 is stored
    // row 0.
    return bmp.row<uint8_t>(bmp.topdown() ? y : bmp.height() - 1 - y);
}

uint8_t* picture_row(dBMPImage& bmp, int32_t y) {
    return bmp.row<uint8_t>(bmp.topdown() ? y : bmp.height() - 1 - y);
}

// A raster is usable when it has pixels of the depth its header states.
bool raster_ok(const dBMPImage& bmp) {
    // The row decoder and encoder compute byte offsets from the header's depth, so a raster of
    // another depth would be read or written at the wrong places.
    return bmp.buffer() && bmp.bit_count() == bmp.info().header.biBitCount;
}

template <class Image> bool same_size(const Image& image, const dBaseImage& other) {
    return image.width() == other.width() && image.height() == other.height();
}

// Converts the picture's rows top first with progress on the destination's monitor.
template <class Image, class RowFn>
int convert_rows(Image* dst, const dBMPImage& src, RowFn&& row) {
    dProgress progress(dBMPConvertProgressId, src.height() + 1, dst->monitor_arg());
    progress.begin();
    for (int32_t y = 0; y < src.height(); ++y) {
        row(picture_row(src, y), y);
        // Cancelling leaves the rows converted so far in the destination; the in-place caller
        // still owns it.
        if (!progress.step()) return dst->set_error(dErrCancelled);
    }
    return dOk;
}

BMP_Info new_header(int32_t width, int32_t height, int bits, int top_down) {
    BMP_Info info{};
    auto& h = info.header;
    h.biSize = 40;
    h.biWidth = width;
    // A negative height marks rows stored top first. The fields not set here, the colour count
    // among them, stay 0.
    h.biHeight = top_down ? -height : height;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(bits);
    h.biCompression = BI_RGB;
    h.biXPelsPerMeter = h.biYPelsPerMeter = 2834;
    return info;
}

// The creating forms that make a BMP: a new raster of the header's size, then in_place;
// every failure leaves its code in the source's status.
template <class Source, class InPlace>
dBMPImage* create_bmp(const Source* src, const BMP_Info& info, InPlace&& in_place) {
    auto* bmp = new (std::nothrow) dBMPImage;
    if (!bmp) {
        src->set_error(dErrNoMemory);
        return nullptr;
    }
    // The code must move to the source before the delete, because the new BMP's own status goes
    // with it.
    if (int rc = bmp->set_dimension(&info, nullptr)) {
        src->set_error(rc);
        delete bmp;
        return nullptr;
    }
    // Nothing is copied here: the in-place forms that write a BMP already record their failures in
    // the source.
    if (in_place(bmp) != dOk) {
        delete bmp;
        return nullptr;
    }
    return bmp;
}

// The creating forms that make an image from a BMP: the in-place form records in the new
// image, so its code is carried over to the source before the image goes.
template <class Image, class InPlace>
Image* create_from_bmp(const dBMPImage* src, InPlace&& in_place) {
    return dCreateByInPlace<Image>(src, dErrBadSize, [&](Image* dst) {
        const int rc = in_place(dst);
        return rc ? src->set_error(rc) : dOk;
    });
}

template <class Source> int begin_to_bmp(dBMPImage* dst, const Source* src) {
    return dBeginInPlace(dst, src, dErrNoSource);
}

} // namespace

int dBMPTransformDirectImage(dDirectImage* dst, const dBMPImage* src) {
    // The image comes second here and in begin_to_bmp alike, although it is the destination here
    // and the source there: it is the object whose status the rest of the function sets.
    if (int rc = dBeginInPlace(src, dst, dErrNoSource)) return rc;
    if (!same_size(*dst, *src) || !raster_ok(*src)) return dst->set_error(dErrBadSize);
    const dBMPRowDecoder decoder(src->info());
    // Supported depths can still fail this test, for example 24 bits combined with bit masks.
    if (!decoder.supported()) return dst->set_error(dErrBadSize);
    const int32_t w = src->width();
    return convert_rows(
        dst, *src, [&](const uint8_t* row, int32_t y) { decoder.to_argb(row, dst->pixels(y), w); });
}

dDirectImage* dBMPTransformDirectImage(const dBMPImage* src) {
    return create_from_bmp<dDirectImage>(
        src, [&](dDirectImage* dst) { return dBMPTransformDirectImage(dst, src); });
}

int dBMPTransformPseudoImage(dPseudoImage* dst, const dBMPImage* src) {
    if (int rc = dBeginInPlace(src, dst, dErrNoSource)) return rc;
    if (!same_size(*dst, *src) || !raster_ok(*src)) return dst->set_error(dErrBadSize);
    const dBMPRowDecoder decoder(src->info());
    // Only 1, 4 and 8 bits have indices to copy; to_index must not run on other depths.
    if (!decoder.indexed()) return dst->set_error(dErrBadSize);
    dColormap map;
    dSetColormapEntries(&map, src->info().palette, dBMPPaletteColors(src->info().header));
    // The colormap is in place before any row is converted, so a failure here leaves the pixels
    // untouched.
    if (int rc = dst->set_colormap(map)) return dst->set_error(rc);
    const int32_t w = src->width();
    return convert_rows(dst, *src, [&](const uint8_t* row, int32_t y) {
        decoder.to_index(row, dst->pixels(y), w);
    });
}

dPseudoImage* dBMPTransformPseudoImage(const dBMPImage* src) {
    return create_from_bmp<dPseudoImage>(
        src, [&](dPseudoImage* dst) { return dBMPTransformPseudoImage(dst, src); });
}

// The last argument, the row order, is ignored: picture_row follows the order the destination
// already has. The bits argument must equal the destination's depth, so it confirms the layout and
// does not choose it.
int dTransformBMPImage(dBMPImage* dst, const dDirectImage* src, int bits, int) {
    if (int rc = begin_to_bmp(dst, src)) return rc;
    if ((bits != 16 && bits != 24 && bits != 32) || bits != dst->bit_count() ||
        !same_size(*src, *dst) || !raster_ok(*dst))
        return src->set_error(dErrBadSize);
    const dBMPRowEncoder encoder(dst->info());
    if (!encoder.supports_direct()) return src->set_error(dErrBadSize);
    // Unlike convert_rows, this loop reports no progress and cannot be cancelled.
    for (int32_t y = 0; y < src->height(); ++y)
        encoder.from_argb(src->pixels(y), picture_row(*dst, y), src->width(), dst->line_size());
    return dOk;
}

dBMPImage* dTransformBMPImage(const dDirectImage* src, int bits, int top_down) {
    if (!src) return nullptr;
    // Other depths get a 24-bit header only to have a valid raster to build; the in-place form
    // still sees the original value. Asking for 8 bits therefore ends in dErrBadSize and a null
    // result.
    const int header_bits = bits == 16 || bits == 32 ? bits : 24;
    const BMP_Info info = new_header(src->width(), src->height(), header_bits, top_down);
    return create_bmp(src, info,
                      [&](dBMPImage* bmp) { return dTransformBMPImage(bmp, src, bits, top_down); });
}

int dTransformBMPImage(dBMPImage* dst, const dPseudoImage* src, int bits, int) {
    if (!src) return dErrNoSource;
    if (!dst) return src->set_error(dErrNoSource);
    if (bits == 1 || bits == 4) return src->set_error(dErrUnsupported);
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return src->set_error(dErrBadSize);
    src->reset_error();
    if (bits != dst->bit_count() || !same_size(*src, *dst) || !raster_ok(*dst))
        return src->set_error(dErrBadSize);
    const dColormap* map = src->colormap();
    if (!map) return src->set_error(dErrNoSource);
    const int32_t w = src->width();
    if (bits == 8) {
        // The count is kept within 1 to 256, the room in the palette: a colormap of 300 entries
        // gives 256, an empty one asks for 1.
        dGetColormapEntries(dst->info().palette, std::min(std::max(map->size(), 1), 256), map);
        for (int32_t y = 0; y < src->height(); ++y) {
            const uint16_t* in = src->pixels(y);
            uint8_t* out = picture_row(*dst, y);
            // The cast keeps the low byte, which is the index, and drops the alpha above it:
            // 0xFF05 is stored as 5.
            for (int32_t x = 0; x < w; ++x)
                out[x] = uint8_t(in[x]);
        }
        return dOk;
    }
    // The colour of each index; an index past the colormap is black.
    uint32_t colors[256];
    // Resolving all 256 indices beforehand means the pixel loop needs no bounds check against the
    // colormap.
    for (int i = 0; i < 256; ++i) {
        colors[i] = 0xFF000000u;
        if (i < map->size())
            colors[i] |= uint32_t((*map)[i].r) << 16 | (*map)[i].g << 8 | (*map)[i].b;
    }
    const dBMPRowEncoder encoder(dst->info());
    if (!encoder.supports_direct()) return src->set_error(dErrBadSize);
    // One row of 4-byte pixels serves as scratch for every row, so the encoder can be fed as if
    // from a direct image.
    dHeapBlock line;
    if (!line.allocate(size_t(w) * 4)) return src->set_error(dErrNoMemory);
    uint32_t* argb = line.as<uint32_t>();
    for (int32_t y = 0; y < src->height(); ++y) {
        const uint16_t* in = src->pixels(y);
        for (int32_t x = 0; x < w; ++x)
            argb[x] = colors[in[x] & 0xFF];
        encoder.from_argb(argb, picture_row(*dst, y), w, dst->line_size());
    }
    return dOk;
}

dBMPImage* dTransformBMPImage(const dPseudoImage* src, int bits, int top_down) {
    if (!src) return nullptr;
    const BMP_Info info = new_header(src->width(), src->height(), 8, top_down);
    return create_bmp(src, info,
                      [&](dBMPImage* bmp) { return dTransformBMPImage(bmp, src, bits, top_down); });
}

int dTransformBMP8Image(dBMPImage* dst, const dDirectImage* src, const dTransformBMPArg* arg) {
    if (int rc = begin_to_bmp(dst, src)) return rc;
    if (!same_size(*src, *dst) || dst->bit_count() != 8 || !raster_ok(*dst))
        return src->set_error(dErrBadSize);
    // A null arg means the default options.
    const dTransformBMPArg options = arg ? *arg : dTransformBMPArg();
    // The engine gets two callbacks: one makes cursors over the destination, the other stores the
    // chosen colormap in its palette. The cursor keeps a pointer to the palette, not a copy, so
    // dst must outlive it.
    return dRunDitherEngine(
        src, options, dDitherFlavour::bmp8, [&] { return dBMP8PixelCursor(*dst); },
        [&](const dColormap& map) {
            // The palette holds 256 entries; a larger colormap gives only its first 256.
            return dGetColormapEntries(dst->info().palette, 256, &map);
        });
}

dBMPImage* dTransformBMP8Image(const dDirectImage* src, const dTransformBMPArg* arg) {
    if (!src) return nullptr;
    // The options are resolved here because the header needs top_down before the in-place form
    // runs; that form then gets the same copy.
    const dTransformBMPArg options = arg ? *arg : dTransformBMPArg();
    const BMP_Info info = new_header(src->width(), src->height(), 8, options.top_down);
    return create_bmp(src, info,
                      [&](dBMPImage* bmp) { return dTransformBMP8Image(bmp, src, &options); });
}
