// Writing direct and pseudo images as PNG streams.

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "core/model/fixed_colormaps.h"
#include "core/model/progress.h"
#include "formats/png/png_image_file.h"
#include "formats/png/png_library.h"

// Everything one write needs across the libpng part. Plain data only: libpng's errors
// jump over the frames that use it.
struct dPNGImageFile::WriteState {
    // Both libpng handlers get this as their error pointer, so it has to live as long as png does.
    dPNGLibraryContext context;
    OutputData* out = nullptr;
    dProgress* progress = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Filled before libpng is set up. For colour types without a palette the size stays 0, and
    // encode() then writes no PLTE chunk.
    png_color palette[256];
    int palette_size = 0;
    bool from_image = false; ///< rows are handed to libpng straight from the pixels
    size_t row_size = 0;
    // Allocated in encode() but freed in write(), so it is released even when a libpng error jumps
    // out of encode(). Stays null when from_image is set.
    unsigned char* rows = nullptr;
    // One pointer per image row, into rows or into the image's own pixels. Only the array is owned
    // here.
    png_bytep* row_pointers = nullptr;
};

namespace {

// Writes samples of 1 to 16 bits into a row: below 8 bits packed from the most significant
// bits of each byte, 16 bits as v x 257 (the value in both bytes), so 0..255 spans the whole
// 16-bit range and white meets a transparent key of 0xFFFF.
class SampleWriter {
  public:
    // The narrow depths OR their bits into the row, so it must start at zero. This also leaves the
    // padding bits after the last pixel at 0.
    SampleWriter(unsigned char* row, size_t row_size, int depth) : out_(row), depth_(depth) {
        if (depth < 8) std::memset(row, 0, row_size);
    }
    void put(int v) {
        if (depth_ == 8) {
            *out_++ = uint8_t(v);
        } else if (depth_ == 16) {
            *out_++ = uint8_t(v);
            *out_++ = uint8_t(v);
        } else {
            // At depth 2 the samples 1, 2, 3, 0 are shifted by 6, 4, 2 and 0 and make the byte
            // 0x6C. Depths 1, 2 and 4 divide 8 evenly, so the shift reaches exactly 0 and no
            // sample straddles two bytes.
            shift_ -= depth_;
            *out_ |= uint8_t((v & ((1 << depth_) - 1)) << shift_);
            if (shift_ == 0) ++out_, shift_ = 8;
        }
    }

  private:
    unsigned char* out_;
    int depth_;
    int shift_ = 8;
};

inline int red_of(uint32_t p) {
    return (p >> 16) & 0xFF;
}
inline int green_of(uint32_t p) {
    return (p >> 8) & 0xFF;
}
inline int blue_of(uint32_t p) {
    return p & 0xFF;
}
inline int alpha_of(uint32_t p) {
    return p >> 24;
}

// Converts 32-bit ARGB pixels row by row into the layout that encode() hands to libpng. Palette
// output and grey below 8 bits are refused with dErrInvalidArg, other unsupported pairs of colour
// type and depth with dErrFailure, before a row is touched. Grey and RGB output lose the alpha.
int pack_direct(const dDirectImage& image, unsigned char* rows, size_t row_size, int color_type,
                int depth, dProgress& progress) {
    const bool wide = depth == 8 || depth == 16;
    if (color_type == PNG_COLOR_TYPE_PALETTE || (color_type == PNG_COLOR_TYPE_GRAY && !wide))
        return dErrInvalidArg;
    if (!wide || (color_type != PNG_COLOR_TYPE_GRAY && color_type != PNG_COLOR_TYPE_RGB &&
                  color_type != PNG_COLOR_TYPE_GA && color_type != PNG_COLOR_TYPE_RGBA))
        return dErrFailure;
    for (int y = 0; y < image.height(); ++y) {
        // A new writer per row makes each row start on a byte boundary, at the offset its row
        // pointer uses.
        SampleWriter out(rows + size_t(y) * row_size, row_size, depth);
        const uint32_t* px = image.pixels(y);
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t p = px[x];
            if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GA) {
                out.put(dLuminance(red_of(p), green_of(p), blue_of(p)));
            } else {
                out.put(red_of(p));
                out.put(green_of(p));
                out.put(blue_of(p));
            }
            if (color_type == PNG_COLOR_TYPE_GA || color_type == PNG_COLOR_TYPE_RGBA)
                out.put(alpha_of(p));
        }
        if (!progress.step()) return dErrCancelled;
    }
    return dOk;
}

// The sample a pseudo image's index gives in a grey row of depth below 8: its rank by
// luminance when the colormap has exactly 2^depth entries (equal luminance keeps index
// order), else its lowest bits.
void grey_ranks(const dColormap* map, int depth, int ranks[256]) {
    const int n = 1 << depth;
    // This masked value also stays in place for indices past the colormap when the ranks below are
    // filled in: index 5 at depth 2 gives 1.
    for (int i = 0; i < 256; ++i)
        ranks[i] = i & (n - 1);
    if (!map || map->size() != n) return;
    // Sixteen slots suffice because pack_pseudo() asks for ranks only at depths 1, 2 and 4.
    int order[16];
    for (int i = 0; i < n; ++i)
        order[i] = i;
    auto luminance = [map](int i) {
        const dColorPacket& c = (*map)[i];
        return dLuminance(c.r, c.g, c.b);
    };
    // With a two-entry map of white then black, the order becomes 1, 0. Index 0 gets rank 1 and
    // index 1 rank 0, so white is still written as the brighter sample.
    std::stable_sort(order, order + n, [&](int a, int b) { return luminance(a) < luminance(b); });
    for (int rank = 0; rank < n; ++rank)
        ranks[order[rank]] = rank;
}

// Whether a palette row of depth bits can hold every index of the colormap.
bool palette_fits(const dColormap* map, int depth) {
    // Indices are masked to a byte, so depth 8 holds them whatever the colormap. At depth 4 a map
    // of 17 entries is refused, since index 16 would lose its top bit and turn into 0.
    if (depth == 8) return true;
    return map && map->size() >= 1 && map->size() <= (1 << depth);
}

// Turns 16-bit pseudo pixels into rows of palette indices, grey ranks or full colours. The switch
// settles whether the colour type and depth go together before a row is written, so the loop below
// can rely on a valid pair.
int pack_pseudo(const dPseudoImage& image, unsigned char* rows, size_t row_size, int color_type,
                int depth, dProgress& progress) {
    const dColormap* map = image.colormap();
    const int entries = map ? map->size() : 0;
    const bool wide = depth == 8 || depth == 16;
    const bool narrow = depth == 1 || depth == 2 || depth == 4;
    // Filled only for grey below 8 bits, and read only under that same condition.
    int ranks[256];
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
        if (!wide && !narrow) return dErrFailure;
        if (narrow) grey_ranks(map, depth, ranks);
        break;
    case PNG_COLOR_TYPE_PALETTE:
        if (!wide && !narrow) return dErrFailure;
        if (depth == 16) return dErrFailure;
        if (!palette_fits(map, depth)) return dErrInvalidArg;
        break;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_GA:
    case PNG_COLOR_TYPE_RGBA:
        if (!wide) return dErrFailure;
        break;
    default:
        return dErrFailure;
    }
    for (int y = 0; y < image.height(); ++y) {
        SampleWriter out(rows + size_t(y) * row_size, row_size, depth);
        const uint16_t* px = image.pixels(y);
        for (int x = 0; x < image.width(); ++x) {
            // The low byte is the colormap index and the high byte the alpha: 0x80FF means index
            // 255 with alpha 128.
            const int index = px[x] & 0xFF;
            const int alpha = px[x] >> 8;
            if (color_type == PNG_COLOR_TYPE_PALETTE) {
                out.put(index);
                continue;
            }
            if (color_type == PNG_COLOR_TYPE_GRAY && narrow) {
                out.put(ranks[index]);
                continue;
            }
            // An index without a colormap entry is taken as its own grey level, so an image
            // without a colormap comes out as greyscale.
            int r = index, g = index, b = index;
            if (index < entries) {
                const dColorPacket& c = (*map)[index];
                r = c.r, g = c.g, b = c.b;
            }
            if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GA) {
                out.put(dLuminance(r, g, b));
            } else {
                out.put(r);
                out.put(g);
                out.put(b);
            }
            if (color_type == PNG_COLOR_TYPE_GA || color_type == PNG_COLOR_TYPE_RGBA)
                out.put(alpha);
        }
        if (!progress.step()) return dErrCancelled;
    }
    return dOk;
}

} // namespace

// Returns the number of bytes by which the stream position moved, or the result of set_error() on
// failure. It also owns the cleanup for encode(), which releases nothing itself.
int dPNGImageFile::write(OutputData* stream) const {
    reset_error();
    reset_error_and_warning();
    if (!stream) return set_error(dErrNoSource);
    const dImage* held = image();
    if (!held) return set_error(dErrNoSource);
    if (held->width() < 1 || held->height() < 1) return set_error(dErrFailure);
    const long start = stream->tell();

    // Preparing the rows and writing them take one step per row each, so 100 rows give a total of
    // 201, of which encode() uses 200. The sum is formed in long long because doubling a large
    // height can overflow an int.
    const long long total = 2LL * held->height() + 1;
    dProgress progress(dPNGWriteProgressId, total > INT_MAX ? INT_MAX : int(total), monitor_arg());
    // The state lives in this frame, not in encode()'s, so its pointers still hold their latest
    // values after a libpng error has jumped back into encode().
    WriteState s;
    s.context.file = this;
    s.out = stream;
    s.progress = &progress;
    progress.begin();
    // Done before libpng or the row buffers exist, so a failure can return at once with nothing to
    // free.
    if (color_type_ == PNG_COLOR_TYPE_PALETTE) {
        if (int code = fill_palette(s)) return set_error(code);
    }
    s.png = png_create_write_struct(dPNGLibraryVersion, &s.context, dPNGErrorHandler,
                                    dPNGWarningHandler);
    if (s.png) s.info = png_create_info_struct(s.png);
    const int result = s.png && s.info ? encode(s) : dErrFailure;
    // Reached after success, an error code and a libpng jump alike. Freeing the null row pointers
    // of an early failure is harmless.
    if (s.png) png_destroy_write_struct(&s.png, s.info ? &s.info : nullptr);
    std::free(s.rows);
    std::free(s.row_pointers);
    if (result != dOk) return set_error(result);
    const long end = stream->tell();
    // A stream that cannot tell its position yields 0 although the image was written, so 0 alone
    // does not mean failure.
    return start >= 0 && end >= start ? int(end - start) : 0;
}

int dPNGImageFile::encode(WriteState& s) const {
    // An error in a libpng call below comes back here with a nonzero value and ends as dErrWrite.
    // The jump runs no destructors, so no object that needs one may be alive here or in
    // give_chunks() across a libpng call.
    if (setjmp(png_jmpbuf(s.png))) return dErrWrite;
    const dImage* held = image();
    const int width = held->width();
    const int height = held->height();

    png_set_write_fn(s.png, s.out, dPNGWriteHandler, dPNGFlushHandler);
    // Chunks that libpng finds inconsistent are dropped with a warning, not the whole file.
    png_set_benign_errors(s.png, 1);

    // Filter value 0 means every row unfiltered; libpng would read 0 as "choose freely".
    png_set_filter(s.png, PNG_FILTER_TYPE_BASE, filter_value_ ? filter_value_ : PNG_FILTER_NONE);
    // The level switches the whole group: while it is unset, the other four settings are ignored
    // and libpng's defaults apply.
    if (zlib_level_ != dPNGZlibUnset) {
        png_set_compression_level(s.png, zlib_level_);
        png_set_compression_method(s.png, zlib_method_);
        png_set_compression_window_bits(s.png, zlib_window_bits_);
        png_set_compression_mem_level(s.png, zlib_mem_level_);
        png_set_compression_strategy(s.png, zlib_strategy_);
    }

    // The header comes first and the palette next, because libpng checks later chunks against
    // them; a histogram, for example, is dropped while no palette is set. png_write_info() then
    // writes out what has been collected.
    png_set_IHDR(s.png, s.info, png_uint_32(width), png_uint_32(height), bit_depth_, color_type_,
                 interlace_type_, compression_type_, filter_type_);
    if (s.palette_size > 0) png_set_PLTE(s.png, s.info, s.palette, s.palette_size);
    give_chunks(s.png, s.info, s.palette_size);
    png_write_info(s.png, s.info);

    // Bytes per row rounded up to a multiple of 4. For RGB at depth 8 and width 5, 120 bits become
    // 16 bytes where libpng needs 15; the larger of the two is used.
    const long long packed =
        ((static_cast<long long>(dPNGImageInfo::channels_of(color_type_)) * bit_depth_ * width +
          31) /
         32) *
        4;
    const long long library = static_cast<long long>(png_get_rowbytes(s.png, s.info));
    const long long row_size = std::max(packed, library);
    if (row_size * height < 1) return dErrBadSize;
    // The limit applies to both paths below, even when the rows come straight from the image and
    // no row buffer is allocated.
    if (row_size * height > INT_MAX) return dErrNoMemory;
    s.row_size = size_t(row_size);
    s.row_pointers = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * size_t(height)));
    if (!s.row_pointers) return dErrNoMemory;

    const int cls = held->color_class();
    // Only these two layouts can be derived by libpng from the 32-bit pixels; everything else is
    // packed into a separate buffer first.
    s.from_image = cls == dDirectImageClass && bit_depth_ == 8 &&
                   (color_type_ == PNG_COLOR_TYPE_RGBA || color_type_ == PNG_COLOR_TYPE_RGB);
    if (s.from_image) {
        // Our pixels are B, G, R, A bytes: libpng reorders them (and drops A for RGB).
        png_set_bgr(s.png);
        if (color_type_ == PNG_COLOR_TYPE_RGB) png_set_filler(s.png, 0, PNG_FILLER_AFTER);
        for (int y = 0; y < height; ++y)
            s.row_pointers[y] = held->row<png_byte>(y);
        // There is nothing to pack here, but the steps are still taken so that both paths use two
        // per row.
        for (int y = 0; y < height; ++y)
            if (!s.progress->step()) return dErrCancelled;
    } else {
        // Plain malloc with the pointer kept in the state, because a container local to this
        // function would not be destroyed by a libpng jump.
        s.rows = static_cast<unsigned char*>(std::malloc(size_t(row_size * height)));
        if (!s.rows) return dErrNoMemory;
        for (int y = 0; y < height; ++y)
            s.row_pointers[y] = s.rows + s.row_size * size_t(y);
        // Remains the answer for an image that is neither direct nor pseudo.
        int code = dErrNoImage;
        if (cls == dDirectImageClass)
            code = pack_direct(*static_cast<const dDirectImage*>(held), s.rows, s.row_size,
                               color_type_, bit_depth_, *s.progress);
        else if (cls == dPseudoImageClass)
            code = pack_pseudo(*static_cast<const dPseudoImage*>(held), s.rows, s.row_size,
                               color_type_, bit_depth_, *s.progress);
        if (code) return code;
    }

    // One progress step per image row whatever the number of passes.
    const int passes = png_set_interlace_handling(s.png);
    // Counts row calls over all passes. With 7 interlace passes and 10 rows there are 70 calls,
    // and a step falls on counts 6, 13 and so on up to 69, which makes 10 steps.
    long long counter = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y, ++counter) {
            // Interlaced output needs the full set of rows in every pass; libpng picks the pixels
            // that belong to the current one.
            png_write_row(s.png, s.row_pointers[y]);
            if (counter % passes == passes - 1 && !s.progress->step()) return dErrCancelled;
        }
    }
    png_write_end(s.png, s.info);
    return dOk;
}

// Copies the colormap into the state as libpng colours. Images other than pseudo ones have no
// indices to write and are refused with dErrNoSource.
int dPNGImageFile::fill_palette(WriteState& s) const {
    const dImage* held = image();
    if (held->color_class() != dPseudoImageClass) return dErrNoSource;
    const dColormap* map = held->colormap();
    // Stands in for a missing or empty colormap. It dies with this function, which is why the
    // colours are copied and no pointer to the map is kept.
    const dGreyscaleColormap grey_levels;
    if (!map || map->size() < 1) map = &grey_levels;
    // Indices of a pseudo image are bytes, so no entry past 255 is ever used.
    s.palette_size = std::min(map->size(), 256);
    for (int i = 0; i < s.palette_size; ++i)
        s.palette[i] = png_color{(*map)[i].r, (*map)[i].g, (*map)[i].b};
    return s.palette_size < 1 ? dErrNoSource : dOk;
}

// Passes the optional chunks held by this object to libpng. It must run after the header and
// palette are set and before png_write_info(). libpng copies what it is given, so the local
// structures may go out of scope.
void dPNGImageFile::give_chunks(png_structp png, png_infop info, int palette_size) const {
    if (valid_bKGD()) {
        const dPNGColor16& c = *background();
        // Filled by position, so the order must match libpng's fields: index, red, green, blue,
        // gray.
        png_color_16 color{c.index, c.red, c.green, c.blue, c.gray};
        png_set_bKGD(png, info, &color);
    }
    if (valid_cHRM())
        png_set_cHRM(png, info, white_x(), white_y(), red_x(), red_y(), green_x(), green_y(),
                     blue_x(), blue_y());
    if (valid_gAMA()) png_set_gAMA(png, info, file_gamma());
    // libpng writes one frequency per palette entry: entries the chunk lacks count 0.
    if (valid_hIST() && color_type_ == PNG_COLOR_TYPE_PALETTE && num_hist() <= palette_size) {
        // libpng reads as many entries as the palette has, so 3 frequencies with a palette of 5
        // leave the last two at 0. The size check above also keeps the copy inside the array.
        png_uint_16 frequencies[256] = {};
        std::copy(hist(), hist() + num_hist(), frequencies);
        png_set_hIST(png, info, frequencies);
    }
    if (valid_pHYs()) png_set_pHYs(png, info, res_x(), res_y(), res_unit_type());
    if (valid_sBIT()) {
        const dPNGColor8& b = *sig_bit();
        png_color_8 bits{b.red, b.green, b.blue, b.gray, b.alpha};
        png_set_sBIT(png, info, &bits);
    }
    if (valid_tIME()) {
        const dPNGTime& t = *mod_time();
        png_time time{t.year, t.month, t.day, t.hour, t.minute, t.second};
        png_set_tIME(png, info, &time);
    }
    if (valid_tRNS()) {
        const dPNGColor16& c = *trans_values();
        png_color_16 key{c.index, c.red, c.green, c.blue, c.gray};
        // Grey and RGB take a single transparent colour, a palette takes a list of alphas no
        // longer than itself. The types with an alpha channel get no chunk, as PNG forbids it
        // there.
        if (color_type_ == PNG_COLOR_TYPE_GRAY || color_type_ == PNG_COLOR_TYPE_RGB)
            png_set_tRNS(png, info, nullptr, 0, &key);
        else if (color_type_ == PNG_COLOR_TYPE_PALETTE && trans() && num_trans() > 0 &&
                 num_trans() <= palette_size)
            png_set_tRNS(png, info, trans(), num_trans(), nullptr);
    }
    for (int i = 0; i < num_text(); ++i) {
        const dPNGText& entry = text()[i];
        // libpng refuses an empty keyword by failing the whole file; skip the entry.
        if (entry.key.length() == 0) {
            set_warning_message("text entry without keyword skipped");
            continue;
        }
        png_text t;
        std::memset(&t, 0, sizeof t);
        // Any value other than 1 is stored as uncompressed text.
        t.compression =
            entry.compression == 1 ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
        t.key = const_cast<char*>(static_cast<const char*>(entry.key));
        t.text = const_cast<char*>(static_cast<const char*>(entry.text));
        t.text_length = entry.text.length();
        png_set_text(png, info, &t, 1);
    }
    if (valid_oFFs())
        png_set_oFFs(png, info, png_int_32(offset_x()), png_int_32(offset_y()), oFFs_->unit_type());
    if (valid_sRGB()) png_set_sRGB(png, info, file_srgb_intent());
    if (valid_pchunks()) dPNGGivePrivateChunks(png, info, *pchunks_);
}
