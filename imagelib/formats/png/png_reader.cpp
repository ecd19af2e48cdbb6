// Reading PNG streams into direct and pseudo images.

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/io/bytes_left.h"
#include "core/model/fixed_colormaps.h"
#include "core/model/progress.h"
#include "formats/png/png_image_file.h"
#include "formats/png/png_library.h"

// Everything one read needs across the libpng part and the conversion. Plain data only:
// libpng's errors jump over the frames that use it.
struct dPNGImageFile::ReadState {
    dPNGLibraryContext context;
    InputData* in = nullptr;
    dProgress* progress = nullptr;
    long available = -1;           ///< bytes from the start to the end of the stream, -1 unknown
    long long image_data = -1;     ///< bytes of the IDAT chunks, -1 unknown
    bool data_ended_early = false; ///< the stream ends before its IEND chunk
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end_info = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    int depth = 0;    ///< bits per sample of the rows (8 after stripping 16-bit files)
    int channels = 0; ///< samples per pixel of the file
    int row_type = 0; ///< colour type of the rows as decoded (a key may have become alpha)
    int passes = 1;
    bool direct = false;
    bool into_image = false; ///< rows are decoded straight into the image's pixels
    bool row_by_row = false; ///< each row is converted into the image as it is decoded
    size_t row_size = 0;
    unsigned char* rows = nullptr;
    png_bytep* row_pointers = nullptr;
    dColormap* palette = nullptr;
    dImage* image = nullptr;
};

namespace {

// What an error raised by libpng ends a read with. libpng raises errors for a bad signature,
// damaged or misplaced chunks, image data that is missing or short and chunks claiming more
// than the stream holds (its allocations are bounded by the stream's length): each means the
// file is damaged. The read handler raises one for a stream that ends early, which callers
// tell the user as such.
int library_error(const dPNGLibraryContext& context) {
    return context.ended_early ? dErrRead : dErrMalformed;
}

// The grey levels of samples of depth bits: 0 .. 255 in equal steps.
int scaled_grey(int sample, int depth) {
    const int top = (1 << depth) - 1;
    return sample * 255 / top;
}

// Sample x of a packed row of samples of depth bits (most significant bits first).
inline int sample_at(const unsigned char* row, int x, int depth) {
    if (depth == 8) return row[x];
    const int per_byte = 8 / depth;
    const int shift = 8 - depth * (x % per_byte + 1);
    return (row[x / per_byte] >> shift) & ((1 << depth) - 1);
}

inline uint32_t argb(int r, int g, int b, int a) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// What the converters need of the file's transparency.
struct Transparency {
    bool grey = false; ///< a transparent grey level is given
    int grey_value = 0;
    bool rgb = false; ///< a transparent colour is given
    int red = 0, green = 0, blue = 0;
    const unsigned char* table = nullptr; ///< palette alpha values
    int count = 0;

    int palette_alpha(int index) const { return index < count ? table[index] : 255; }
};

// The transparent values the converters compare rows of the given colour type with. Keys
// of 16-bit files never get here: libpng turns them into alpha while it still sees the
// whole samples.
Transparency transparency_of(const dPNGtRNSChunk* chunk, int color_type) {
    Transparency t;
    if (!chunk || !chunk->valid()) return t;
    if (color_type == PNG_COLOR_TYPE_GRAY && chunk->trans_values()) {
        t.grey = true;
        t.grey_value = chunk->gray() & 0xFF;
    } else if (color_type == PNG_COLOR_TYPE_RGB && chunk->trans_values()) {
        t.rgb = true;
        t.red = chunk->red() & 0xFF;
        t.green = chunk->green() & 0xFF;
        t.blue = chunk->blue() & 0xFF;
    } else if (color_type == PNG_COLOR_TYPE_PALETTE) {
        t.table = chunk->trans();
        t.count = chunk->trans() ? chunk->num_trans() : 0;
    }
    return t;
}

// The grey colormap of depth bits, with the transparent level's flag byte 0.
bool grey_colormap(dColormap& map, int depth, const Transparency& t) {
    if (depth == 8) {
        map = dGreyscaleColormap();
    } else {
        if (map.set_size(1 << depth) != (1 << depth)) return false;
        for (int i = 0; i < (1 << depth); ++i) {
            const int v = scaled_grey(i, depth);
            map.set_color(i, v, v, v, 255);
        }
    }
    if (map.error() || map.size() < 1) return false;
    if (t.grey && t.grey_value < map.size()) map[t.grey_value].flag = 0;
    return true;
}

struct Rows {
    const unsigned char* data;
    size_t row_size;
    const unsigned char* row(int y) const { return data + size_t(y) * row_size; }
};

// Calls put(x, sample, alpha) for each pixel of a row of grey, palette or grey-and-alpha
// samples: its grey level or palette index (held to the palette) as the file has it, and
// its alpha. False for rows of another colour type.
template <class Put>
bool for_each_sample(const unsigned char* src, int w, int color_type, int depth,
                     const Transparency& t, const dColormap* palette, Put put) {
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
        for (int x = 0; x < w; ++x) {
            const int s = sample_at(src, x, depth);
            put(x, s, t.grey && s == t.grey_value ? 0 : 255);
        }
        return true;
    case PNG_COLOR_TYPE_PALETTE: {
        const int last = palette->size() - 1;
        for (int x = 0; x < w; ++x) {
            const int i = std::min(sample_at(src, x, depth), last);
            put(x, i, t.palette_alpha(i));
        }
        return true;
    }
    case PNG_COLOR_TYPE_GA:
        for (int x = 0; x < w; ++x, src += 2)
            put(x, src[0], src[1]);
        return true;
    default:
        return false;
    }
}

// Converts one row of the file's samples into row y of the image.
int convert_direct_row(dDirectImage& image, int y, const unsigned char* src, int color_type,
                       int depth, const Transparency& t, const dColormap* palette) {
    const int w = image.width();
    uint32_t* dst = image.pixels(y);
    switch (color_type) {
    case PNG_COLOR_TYPE_RGB:
        for (int x = 0; x < w; ++x, src += 3) {
            const bool clear = t.rgb && src[0] == t.red && src[1] == t.green && src[2] == t.blue;
            dst[x] = argb(src[0], src[1], src[2], clear ? 0 : 255);
        }
        return dOk;
    case PNG_COLOR_TYPE_RGBA:
        for (int x = 0; x < w; ++x, src += 4)
            dst[x] = argb(src[0], src[1], src[2], src[3]);
        return dOk;
    case PNG_COLOR_TYPE_PALETTE:
        for_each_sample(src, w, color_type, depth, t, palette, [&](int x, int i, int a) {
            const dColorPacket& c = (*palette)[i];
            dst[x] = argb(c.r, c.g, c.b, a);
        });
        return dOk;
    default: {
        // Grey levels of fewer than 8 bits are spread over 0 .. 255.
        const int bits = color_type == PNG_COLOR_TYPE_GRAY ? depth : 8;
        const bool done =
            for_each_sample(src, w, color_type, depth, t, palette, [&](int x, int s, int a) {
                const int v = bits == 8 ? s : scaled_grey(s, bits);
                dst[x] = argb(v, v, v, a);
            });
        return done ? dOk : dErrFailure;
    }
    }
}

int convert_pseudo_row(dPseudoImage& image, int y, const unsigned char* src, int color_type,
                       int depth, const Transparency& t, const dColormap* palette) {
    if (color_type == PNG_COLOR_TYPE_RGB || color_type == PNG_COLOR_TYPE_RGBA)
        return dErrInvalidArg;
    uint16_t* dst = image.pixels(y);
    const bool done = for_each_sample(src, image.width(), color_type, depth, t, palette,
                                      [&](int x, int s, int a) { dst[x] = uint16_t(s | a << 8); });
    return done ? dOk : dErrFailure;
}

// Converts one row of the file's samples into row y of the image, direct or pseudo.
int convert_row(dImage& image, int y, const unsigned char* src, int color_type, int depth,
                const Transparency& t, const dColormap* palette) {
    if (image.color_class() == dDirectImageClass)
        return convert_direct_row(static_cast<dDirectImage&>(image), y, src, color_type, depth, t,
                                  palette);
    if (image.color_class() == dPseudoImageClass)
        return convert_pseudo_row(static_cast<dPseudoImage&>(image), y, src, color_type, depth, t,
                                  palette);
    return dErrFailure;
}

int convert_rows(dImage& image, const Rows& rows, int color_type, int depth, const Transparency& t,
                 const dColormap* palette, dProgress& progress) {
    for (int y = 0; y < image.height(); ++y) {
        if (int code = convert_row(image, y, rows.row(y), color_type, depth, t, palette))
            return code;
        if (!progress.step()) return dErrCancelled;
    }
    return dOk;
}

// The colormap a converted image carries: the grey ramp of the rows' depth for grey files,
// the 256 grey levels for grey-and-alpha pseudo images, the palette for palette files.
int attach_colormap(dImage& image, int color_type, int depth, const Transparency& t,
                    const dColormap* palette) {
    const bool pseudo = image.color_class() == dPseudoImageClass;
    if (color_type == PNG_COLOR_TYPE_PALETTE) return image.set_colormap(*palette);
    if (color_type == PNG_COLOR_TYPE_GRAY || (color_type == PNG_COLOR_TYPE_GA && pseudo)) {
        dColormap grey;
        if (!grey_colormap(grey, color_type == PNG_COLOR_TYPE_GRAY ? depth : 8,
                           color_type == PNG_COLOR_TYPE_GRAY ? t : Transparency()))
            return dErrNoMemory;
        return image.set_colormap(grey);
    }
    return dOk;
}

bool is_supported(int color_type, int depth) {
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_GA:
    case PNG_COLOR_TYPE_RGBA:
        return depth == 8;
    default:
        return false;
    }
}

} // namespace

int dPNGImageFile::read(InputData* stream) {
    reset_error();
    reset_ancillary_chunks();
    reset_error_and_warning();
    if (!stream) return set_error(dErrNoSource);
    const long start = stream->tell();

    ReadState s;
    s.context.file = this;
    s.in = stream;
    s.available = dBytesLeft(stream);
    s.image_data = dPNGImageDataBytes(stream, s.available, s.data_ended_early);
    s.context.allocation_limit = dPNGReadAllocationLimit(s.available);
    s.png = png_create_read_struct_2(dPNGLibraryVersion, &s.context, dPNGErrorHandler,
                                     dPNGWarningHandler, &s.context, dPNGAllocate, dPNGFree);
    if (s.png) {
        s.info = png_create_info_struct(s.png);
        s.end_info = png_create_info_struct(s.png);
    }
    int result = s.png && s.info ? decode_header(s) : dErrFailure;
    // Progress counts the rows twice, decoding and converting, and one final report.
    const long long total = 2LL * s.height + 1;
    dProgress progress(dPNGReadProgressId, total > INT_MAX ? INT_MAX : int(total), monitor_arg());
    s.progress = &progress;
    if (result == dOk) {
        progress.begin();
        result = decode_rows(s);
    }
    if (s.png)
        png_destroy_read_struct(&s.png, s.info ? &s.info : nullptr,
                                s.end_info ? &s.end_info : nullptr);

    if (result == dOk && !s.into_image && !s.row_by_row) {
        const Rows rows{s.rows, s.row_size};
        const Transparency t = transparency_of(tRNS_, s.row_type);
        result = convert_rows(*s.image, rows, s.row_type, s.depth, t, s.palette, progress);
    } else if (result == dOk) {
        // The rows went into the pixels as they came; the second half of the progress range
        // still runs, so callers see the same reports whichever way the rows took.
        for (uint32_t y = 0; y < s.height && result == dOk; ++y)
            if (!progress.step()) result = dErrCancelled;
    }
    if (result == dOk && !s.into_image)
        result = attach_colormap(*s.image, s.row_type, s.depth, transparency_of(tRNS_, s.row_type),
                                 s.palette);

    std::free(s.rows);
    std::free(s.row_pointers);
    delete s.palette;
    if (result != dOk) {
        delete s.image;
        return set_error(result);
    }
    adopt_image(s.image);
    progress.finish();
    const long end = stream->tell();
    return start >= 0 && end >= start ? int(end - start) : 0;
}

int dPNGImageFile::decode_header(ReadState& s) {
    if (setjmp(png_jmpbuf(s.png))) return library_error(s.context);

    png_set_read_fn(s.png, s.in, dPNGReadHandler);
    dPNGKeepPrivateChunks(s.png, &s.context);
    png_read_info(s.png, s.info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, color_type = 0, interlace = 0, compression = 0, filter = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &depth, &color_type, &interlace, &compression,
                 &filter);
    bit_depth_ = depth;
    color_type_ = color_type;
    interlace_type_ = interlace;
    compression_type_ = compression;
    filter_type_ = filter;
    if (width == 0 || height == 0) return dErrMalformed;
    s.width = width;
    s.height = height;
    s.channels = png_get_channels(s.png, s.info);

    // A file cannot hold more rows than deflate can expand its image data to: refuse such
    // headers before anything is allocated for them.
    if (!dPNGDataHoldsRows(s.image_data, width, height, depth, s.channels)) {
        set_error_message("image data too short for its size");
        return s.data_ended_early ? dErrRead : dErrMalformed;
    }

    s.passes = png_set_interlace_handling(s.png);
    if (depth == 16) png_set_strip_16(s.png);

    if (int code = take_chunks(s.png, s.info)) return code;
    // Rows keep only the high byte of 16-bit samples, where other colours share the key's
    // high byte: let libpng compare the whole samples and hand the key over as alpha.
    s.row_type = color_type;
    if (depth == 16 && valid_tRNS() &&
        (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_RGB)) {
        png_set_tRNS_to_alpha(s.png);
        s.row_type = color_type | PNG_COLOR_MASK_ALPHA;
    }
    if (screen_gamma_ > 0) png_set_gamma(s.png, screen_gamma_, valid_gAMA() ? file_gamma() : 0.5);

    // Palette: one entry per PLTE entry, its flag byte carrying the entry's alpha.
    if (color_type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp plte = nullptr;
        int count = 0;
        png_get_PLTE(s.png, s.info, &plte, &count);
        if (!(s.palette = new (std::nothrow) dColormap(count)) || s.palette->error())
            return dErrNoMemory;
        const unsigned char* alpha = valid_tRNS() ? trans() : nullptr;
        const int alphas = alpha ? num_trans() : 0;
        for (int i = 0; i < count; ++i)
            s.palette->set_color(i, plte[i].red, plte[i].green, plte[i].blue,
                                 i < alphas ? alpha[i] : 255);
        if (s.palette->size() < 1) return dErrMalformed;
    }

    s.direct = s.channels >= 3 || (read_ops() & dPNGReadDirect) != 0;
    const bool has_rgb_key = color_type == PNG_COLOR_TYPE_RGB && valid_tRNS();
    s.into_image = s.direct && !has_rgb_key &&
                   (color_type == PNG_COLOR_TYPE_RGB || color_type == PNG_COLOR_TYPE_RGBA);
    if (s.into_image) {
        // Our pixels are B, G, R, A bytes: let libpng write them in that order.
        png_set_bgr(s.png);
        if (color_type == PNG_COLOR_TYPE_RGB) png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    }
    png_read_update_info(s.png, s.info);
    s.depth = png_get_bit_depth(s.png, s.info);

    if (s.direct)
        s.image = new (std::nothrow) dDirectImage;
    else
        s.image = new (std::nothrow) dPseudoImage;
    if (!s.image) return dErrNoMemory;
    if (int code = s.image->set_dimension(int32_t(width), int32_t(height), nullptr)) return code;

    const long long packed = ((static_cast<long long>(s.depth) * s.channels * width + 31) / 32) * 4;
    const long long library = static_cast<long long>(png_get_rowbytes(s.png, s.info));
    const long long row_size = packed > library ? packed : library;
    if (row_size * height < 1) return dErrBadSize;
    if (row_size * height > INT_MAX) return dErrNoMemory;
    s.row_size = size_t(row_size);
    if (!s.into_image && !is_supported(s.row_type, s.depth)) return dErrFailure;
    // Rows of one pass are converted as they come, through one row of samples: a picture
    // never has all its file rows beside it. Interlaced passes come back to every row.
    s.row_by_row = !s.into_image && s.passes == 1;
    if (s.row_by_row) {
        s.rows = static_cast<unsigned char*>(std::malloc(s.row_size));
        return s.rows ? dOk : dErrNoMemory;
    }
    s.row_pointers = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!s.row_pointers) return dErrNoMemory;
    if (s.into_image) {
        for (uint32_t y = 0; y < height; ++y)
            s.row_pointers[y] = s.image->row<png_byte>(int(y));
    } else {
        // Interlaced passes merge their pixels into what the rows already hold, bit by bit
        // for packed samples, so the rows start cleared rather than with heap bytes.
        s.rows =
            static_cast<unsigned char*>(s.passes > 1 ? std::calloc(size_t(row_size * height), 1)
                                                     : std::malloc(size_t(row_size * height)));
        if (!s.rows) return dErrNoMemory;
        for (uint32_t y = 0; y < height; ++y)
            s.row_pointers[y] = s.rows + s.row_size * y;
    }
    return dOk;
}

int dPNGImageFile::decode_rows(ReadState& s) {
    if (setjmp(png_jmpbuf(s.png))) return library_error(s.context);
    const int passes = s.passes;
    const uint32_t height = s.height;
    // One progress step per image row whatever the number of passes.
    long long counter = 0;
    if (s.row_by_row) {
        const Transparency t = transparency_of(tRNS_, s.row_type);
        for (uint32_t y = 0; y < height; ++y) {
            png_read_row(s.png, s.rows, nullptr);
            if (int code = convert_row(*s.image, int(y), s.rows, s.row_type, s.depth, t, s.palette))
                return code;
            if (!s.progress->step()) return dErrCancelled;
        }
        png_read_end(s.png, s.info);
        return dOk;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (uint32_t y = 0; y < height; ++y, ++counter) {
            png_read_row(s.png, s.row_pointers[y], nullptr);
            if (counter % passes == passes - 1 && !s.progress->step()) return dErrCancelled;
        }
    }
    png_read_end(s.png, s.info);
    return dOk;
}

int dPNGImageFile::take_chunks(png_structp png, png_infop info) {
    if (png_color_16p color = nullptr; png_get_bKGD(png, info, &color)) {
        dPNGColor16 c;
        c.index = color->index, c.red = color->red, c.green = color->green;
        c.blue = color->blue, c.gray = color->gray;
        if (!(bKGD_ = new (std::nothrow) dPNGbKGDChunk)) return dErrNoMemory;
        bKGD_->set_value(&c);
    }
    if (int intent = -1; png_get_sRGB(png, info, &intent) && intent >= 0 && intent <= 3) {
        if (!(sRGB_ = new (std::nothrow) dPNGsRGBChunk)) return dErrNoMemory;
        sRGB_->set_value(intent);
    }
    if (double gamma = -1; png_get_gAMA(png, info, &gamma) && gamma >= 0) {
        if (!(gAMA_ = new (std::nothrow) dPNGgAMAChunk)) return dErrNoMemory;
        gAMA_->set_value(gamma);
    }
    double wx, wy, rx, ry, gx, gy, bx, by;
    if (png_get_cHRM(png, info, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by) && wx >= 0 && wy >= 0 &&
        rx >= 0 && ry >= 0 && gx >= 0 && gy >= 0 && bx >= 0 && by >= 0) {
        if (!(cHRM_ = new (std::nothrow) dPNGcHRMChunk)) return dErrNoMemory;
        cHRM_->set_value(wx, wy, rx, ry, gx, gy, bx, by);
    }
    png_uint_32 px = 0, py = 0;
    if (int unit = -1; png_get_pHYs(png, info, &px, &py, &unit) && (unit == 0 || unit == 1)) {
        if (!(pHYs_ = new (std::nothrow) dPNGpHYsChunk)) return dErrNoMemory;
        pHYs_->set_value(unit, px, py);
    }
    if (png_color_8p bits = nullptr; png_get_sBIT(png, info, &bits)) {
        dPNGColor8 b;
        b.red = bits->red, b.green = bits->green, b.blue = bits->blue;
        b.gray = bits->gray, b.alpha = bits->alpha;
        if (!(sBIT_ = new (std::nothrow) dPNGsBITChunk)) return dErrNoMemory;
        sBIT_->set_value(color_type_, &b);
    }
    if (png_timep time = nullptr; png_get_tIME(png, info, &time)) {
        dPNGTime t;
        t.year = time->year, t.month = time->month, t.day = time->day;
        t.hour = time->hour, t.minute = time->minute, t.second = time->second;
        if (!(tIME_ = new (std::nothrow) dPNGtIMEChunk)) return dErrNoMemory;
        tIME_->set_value(&t);
    }
    png_bytep alpha = nullptr;
    int alphas = 0;
    png_color_16p key = nullptr;
    if (png_get_tRNS(png, info, &alpha, &alphas, &key)) {
        int code = 0;
        if ((color_type_ == PNG_COLOR_TYPE_GRAY || color_type_ == PNG_COLOR_TYPE_RGB) && key) {
            dPNGColor16 c;
            c.index = key->index, c.red = key->red, c.green = key->green;
            c.blue = key->blue, c.gray = key->gray;
            if (!(tRNS_ = new (std::nothrow) dPNGtRNSChunk)) return dErrNoMemory;
            code = tRNS_->set_value(nullptr, 0, &c);
        } else if (color_type_ == PNG_COLOR_TYPE_PALETTE && alpha && alphas > 0) {
            if (!(tRNS_ = new (std::nothrow) dPNGtRNSChunk)) return dErrNoMemory;
            code = tRNS_->set_value(alpha, alphas, nullptr);
        }
        if (code) {
            delete tRNS_;
            tRNS_ = nullptr;
            return code;
        }
    }
    png_textp texts = nullptr;
    const int text_count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < text_count; ++i) {
        const int compression = texts[i].compression;
        if (compression != PNG_TEXT_COMPRESSION_NONE &&
            compression != PNG_TEXT_COMPRESSION_NONE_WR &&
            compression != PNG_TEXT_COMPRESSION_zTXt && compression != PNG_TEXT_COMPRESSION_zTXt_WR)
            continue;
        dPNGText entry;
        entry.compression =
            compression == PNG_TEXT_COMPRESSION_zTXt || compression == PNG_TEXT_COMPRESSION_zTXt_WR
                ? 1
                : 0;
        entry.key = texts[i].key ? texts[i].key : "";
        entry.text = texts[i].text ? texts[i].text : "";
        if ((!text_ && !(text_ = new (std::nothrow) dPNGtextChunk)) ||
            text_->add_value(&entry) != 0) {
            delete text_;
            text_ = nullptr;
            return dErrNoMemory;
        }
    }
    png_int_32 ox = 0, oy = 0;
    if (int unit = -1; png_get_oFFs(png, info, &ox, &oy, &unit) && (unit == 0 || unit == 1)) {
        if (!(oFFs_ = new (std::nothrow) dPNGoFFsChunk)) return dErrNoMemory;
        oFFs_->set_value(unit, uint32_t(ox), uint32_t(oy));
    }
    png_unknown_chunkp unknowns = nullptr;
    if (png_get_unknown_chunks(png, info, &unknowns) > 0) {
        if (!(pchunks_ = new (std::nothrow) dPNGPrivateChunk) ||
            !dPNGTakePrivateChunks(png, info, *pchunks_)) {
            delete pchunks_;
            pchunks_ = nullptr;
            return dErrNoMemory;
        }
    }
    return dOk;
}
