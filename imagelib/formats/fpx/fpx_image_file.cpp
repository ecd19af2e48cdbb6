/*
 * Reads and writes FlashPix images through a toolkit that works on file paths. A read opens the
 * file, settles on a size by halving, builds a grey or direct-colour image, has the toolkit render
 * into its buffer, and takes over the file's summary before adopting the image. A write describes
 * the held image's buffer to the toolkit in the same way and sends it out as one rectangle.
 * Toolkit uses are taken and given back in pairs, by objects for their lifetime and by some calls
 * for themselves; reading and writing pixels also run under a shared lock once initialize has made
 * it.
 */
#include "formats/fpx/fpx_image_file.h"

#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include "core/io/outside_file.h"
#include "core/io/stream_overloads.h"
#include "core/model/image_ptr.h"
#include "core/model/progress.h"
#include "formats/fpx/fpx_toolkit.h"

// Shared by all objects: the mutex exists from initialize to close, and m_bInited tells enter and
// leave whether to use it.
int dFPXImageFile::m_bInited = 0;
std::mutex* dFPXImageFile::m_lock = nullptr;

namespace {

constexpr unsigned long kTile = 64;

// Both toolkit variants are reported to callers as the one encoding dEncodingJPEG.
bool jpeg_option(int compression) {
    return compression == FPX_JPEG_BY_QUALITY || compression == FPX_JPEG_BY_TABLE_GROUP;
}

/// The toolkit's description of the pixels of `image`, whose pixels hold `count`
/// components: pseudo pixels are index then alpha, direct pixels B, G, R, A.
FpxImageDesc describe(const dImage& image, int count, int h_sample, int v_sample) {
    struct Place {
        int color;
        int offset;
    };
    // Row count - 1 lists the components in the toolkit's order, with the byte each has inside a
    // pixel, so count must be 1 to 4. For 3 components, red is at byte 2, green at 1 and blue at
    // 0.
    static const Place places[4][4] = {
        {{FPX_MONOCHROME, 0}},
        {{FPX_ALPHA, 1}, {FPX_MONOCHROME, 0}},
        {{FPX_RED, 2}, {FPX_GREEN, 1}, {FPX_BLUE, 0}},
        {{FPX_ALPHA, 3}, {FPX_RED, 2}, {FPX_GREEN, 1}, {FPX_BLUE, 0}},
    };
    FpxImageDesc desc;
    desc.count = count;
    // The step is that of the image's pixels, not of the component count: one component still
    // moves 2 bytes, past the alpha byte, and three components move 4.
    const long column = count <= 2 ? 2 : 4;
    for (int i = 0; i < count; ++i) {
        FpxComponent& c = desc.components[i];
        c.color = places[count - 1][i].color;
        c.h_subsampling = h_sample;
        c.v_subsampling = v_sample;
        c.column_stride = column;
        // Rows are padded to 4 bytes: the image's own row size, not width x stride.
        c.line_stride = image.line_size();
        // Points straight into the image's buffer, so the image must outlive the description and
        // keep its buffer meanwhile.
        c.base = image.buffer() + places[count - 1][i].offset;
    }
    return desc;
}

/// A toolkit image opened for one call, closed on every path. The toolkit opens the file
/// by its path, while it is held open here (see dHeldFile).
class OpenFpx {
  public:
    explicit OpenFpx(const char* path) : held_(path) {
        const int code =
            held_.held() ? FpxOpenImage(path, &width_, &height_, nullptr, nullptr, &space_, &image_)
                         : FPX_FILE_NOT_FOUND;
        opened_ = code == FPX_OK;
        // A structured storage whose directory is beyond a FlashPix file's is damaged.
        failure_ = code == FPX_ERROR ? dErrMalformed : dErrOpen;
    }
    ~OpenFpx() {
        // Runs before held_ is destroyed, so the toolkit has closed its image by the time the file
        // is let go.
        if (opened_) FpxCloseImage(image_);
    }
    OpenFpx(const OpenFpx&) = delete;
    OpenFpx& operator=(const OpenFpx&) = delete;

    bool opened() const { return opened_; }
    /// The library's code for a file that did not open.
    int failure() const { return failure_; }
    FpxImage* image() const { return image_; }
    const FpxColorSpace& space() const { return space_; }
    /// The size after the viewing transform; false when it cannot be inverted.
    bool size(long& width, long& height) const {
        // Starts from the stored size, which the transform then adjusts. Both outputs are
        // overwritten even when the answer is false.
        float m[8] = {};
        width = long(width_), height = long(height_);
        return FpxGetViewingTransform(image_, m) == FPX_OK && dFpxTransformedSize(m, width, height);
    }

  private:
    dHeldFile held_;
    FpxImage* image_ = nullptr;
    unsigned long width_ = 0, height_ = 0;
    FpxColorSpace space_;
    bool opened_ = false;
    int failure_ = dErrOpen;
};

/// Holds the lock of the reading and writing calls for one scope.
struct LockScope {
    explicit LockScope(void (*enter)(), void (*leave)()) : leave_(leave) { enter(); }
    ~LockScope() { leave_(); }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;
    void (*leave_)();
};

} // namespace

// Which size a read delivers: with by_level set, level counts and the maxima are ignored;
// otherwise the reverse.
struct dFPXImageFile::Choice {
    bool by_level;
    int level;
    unsigned long max_width;
    unsigned long max_height;
};

// Without initialize there is no mutex and this does nothing. leave tests the flag again, so
// initialize and close must not run between the two.
void dFPXImageFile::enter() {
    if (m_bInited) m_lock->lock();
}

void dFPXImageFile::leave() {
    if (m_bInited) m_lock->unlock();
}

bool dFPXImageFile::initialize(unsigned long memory_limit) {
    // The mutex is made once; a repeated call just takes a further use of the toolkit.
    if (!m_bInited) {
        m_lock = new (std::nothrow) std::mutex;
        if (!m_lock) return false;
        m_bInited = 1;
    }
    return dFpxTakeUse(memory_limit);
}

// No read or write may be under way: the mutex would be destroyed while held, and leave would then
// find the flag cleared.
void dFPXImageFile::close() {
    if (m_lock) {
        delete m_lock;
        m_lock = nullptr;
        m_bInited = 0;
    }
    dFpxGiveUse();
}

// Each object takes a use of the toolkit for its lifetime; has_use_ remembers whether that
// succeeded, so the destructor gives back only what was taken.
dFPXImageFile::dFPXImageFile() : has_use_(dFpxTakeUse(0)) {}

dFPXImageFile::dFPXImageFile(const dFPXImageFile& other)
    : dImageFile(other), has_use_(dFpxTakeUse(0)) {
    copy_settings(other);
}

// has_use_ is left out on purpose of the copy: this object keeps the use it took when it was
// constructed.
dFPXImageFile& dFPXImageFile::operator=(const dFPXImageFile& other) {
    if (this == &other) return *this;
    dImageFile::operator=(other);
    copy_settings(other);
    return *this;
}

dFPXImageFile::~dFPXImageFile() {
    free_summary_info(summary_);
    delete summary_;
    if (has_use_) dFpxGiveUse();
}

// The summary is copied deeply, so the two objects never share a record. An existing record is
// emptied and filled again instead of being replaced. Constructors and assignment cannot return a
// code, so running out of memory is recorded as this object's error.
void dFPXImageFile::copy_settings(const dFPXImageFile& other) {
    encoding_ = other.encoding_;
    q_level_ = other.q_level_;
    h_sample_ = other.h_sample_;
    v_sample_ = other.v_sample_;
    multi_image_ = other.multi_image_;
    if (summary_) dClearSummaryInfo(*summary_);
    if (!other.summary_) {
        delete summary_;
        summary_ = nullptr;
        return;
    }
    if (!summary_) summary_ = new (std::nothrow) FpxSummaryInfo;
    if (!summary_ || !dMergeSummaryInfo(*summary_, *other.summary_, FpxAllSummaryFields))
        set_error(dErrNoMemory);
}

int dFPXImageFile::set_multiImage(bool multi) {
    multi_image_ = multi ? 1 : 0;
    return 0;
}

int dFPXImageFile::set_sample_factor(int h, int v) {
    h_sample_ = h, v_sample_ = v;
    return 0;
}

// Turns the scale round: 0 gives a stored quality of 100, and 30 gives 70.
int dFPXImageFile::set_q_level(int a) {
    q_level_ = 100 - a;
    return 0;
}

// Overwrites the same quality as set_q_level, in integer arithmetic: a shift of 0 gives 500 / 40 +
// 75 = 87, 20 gives 100, and -20 gives 75.
int dFPXImageFile::set_quality_shift(int s) {
    q_level_ = (s * 25 + 500) / 40 + 75;
    return 0;
}

int dFPXImageFile::set_encoding(const dEncoding& encoding) {
    encoding_ = encoding;
    return 0;
}

// Level 0 is the smallest resolution and the highest level the full size; a level outside the
// file's range reads the full size.
int dFPXImageFile::read(const char* path, int level) {
    return read_with(path, {true, level, 0, 0});
}

// Takes the largest resolution that fits within width x height, or the smallest one there is when
// none fits.
int dFPXImageFile::read(const char* path, unsigned long width, unsigned long height) {
    return read_with(path, {false, 0, width, height});
}

// Both forms of read end here. The new image belongs to a local pointer until it is rendered, so
// an early return frees it, and the lock and the opened file are given up by their scopes.
int dFPXImageFile::read_with(const char* path, const Choice& choice) {
    if (!path) return set_error(dErrOpen);
    // The storage library reads a device or a pipe without end: only a file is handed on.
    if (int code = dRegularFileCheck(path)) return set_error(code);
    LockScope lock(enter, leave);
    OpenFpx fpx(path);
    if (!fpx.opened()) return set_error(fpx.failure());
    long width = 0, height = 0;
    if (!fpx.size(width, height)) return set_error(dErrMalformed);
    int resolutions = 1, compression = FPX_NONE;
    FpxGetResolutionInfo(fpx.image(), &resolutions, &compression);
    // Kept for the rendering call, which needs the proportions before halving.
    const long full_width = width, full_height = height;
    // Each step down halves both sides, rounding down. An 800 x 600 file with 4 resolutions read
    // at level 1 is halved 4 - 1 - 1 = 2 times, to 200 x 150.
    if (choice.by_level && choice.level >= 0 && choice.level < resolutions) {
        for (int i = 0; i < resolutions - 1 - choice.level; ++i)
            width /= 2, height /= 2;
    } else if (!choice.by_level && resolutions > 1) {
        // Halves until both sides fit or the smallest resolution is reached. With a limit of 300 x
        // 300, 800 x 600 becomes 400 x 300, still too wide, and then 200 x 150.
        for (int i = 0; i < resolutions - 1 &&
                        (width > long(choice.max_width) || height > long(choice.max_height));
             ++i)
            width /= 2, height /= 2;
    }

    // The old image is released before the new one is made, so a failure further down does not
    // bring it back.
    release_image();
    const int count = fpx.space().count;
    dImagePtr made;
    if (count <= 2) {
        auto* grey = new (std::nothrow) dPseudoImage;
        // Ownership passes before the null test, so the returns below need no delete.
        made.reset(grey);
        if (!grey) return set_error(dErrNoMemory);
        if (int rc = grey->set_dimension(int32_t(width), int32_t(height), nullptr))
            return set_error(rc);
        dColormap map(256);
        // The toolkit's grey value is stored as the colour index, so entry i must be grey level i
        // for the picture to look right.
        for (int i = 0; i < 256; ++i)
            map.set_color(i, i, i, i, 255);
        if (int rc = grey->set_colormap(map)) return set_error(rc);
        mark_greyscale(grey, true);
    } else {
        auto* direct = new (std::nothrow) dDirectImage;
        made.reset(direct);
        if (!direct) return set_error(dErrNoMemory);
        if (int rc = direct->set_dimension(int32_t(width), int32_t(height), nullptr))
            return set_error(rc);
    }
    // Bytes the toolkit is not told about keep this value: for 1 or 3 components that is the alpha
    // byte, which stays opaque.
    std::memset(made->buffer(), 0xFF, size_t(made->size()));
    const FpxImageDesc desc = describe(*made, count, 0, 0);
    if (count == 2 || count == 4) FpxSetAlphaOption(1);

    dProgress progress(dFPXReadProgressId, int(height), monitor_arg());
    progress.begin();
    // The rectangle is measured in image heights: 800 x 600 is 1.333 wide and 1 high. The full
    // size is used because halving rounds, and the rounded sides could give a slightly different
    // shape.
    const int rendered = FpxReadRectangle(fpx.image(), 0, 0, float(full_width) / full_height, 1,
                                          width, height, &desc);
    progress.finish();

    // Summary and encoding are taken over before the rendering result is tested, so they are kept
    // even when the pixels turn out to have failed.
    auto* summary = new (std::nothrow) FpxSummaryInfo;
    if (!summary) return set_error(dErrNoMemory);
    FpxSummary fetched;
    fetched.valid = FpxAllSummaryFields;
    if (FpxGetSummary(fpx.image(), &fetched) == FPX_OK) {
        dFpxTakeSummary(*summary, fetched);
        // The previous summary is dropped only once the file has delivered a new one.
        if (summary_) {
            dClearSummaryInfo(*summary_);
            delete summary_;
        }
        summary_ = summary;
    } else {
        delete summary;
    }
    encoding_ = jpeg_option(compression) ? dEncodingJPEG : dEncodingNone;
    if (rendered != FPX_OK) return set_error(dErrRead);
    reset_error();
    // Read now because release empties made.
    const int bytes = made->size();
    adopt_image(made.release());
    return bytes;
}

// Sends the held image to a new file at path. The answer on success is the size of the image's
// pixels in memory, not the length of the file.
int dFPXImageFile::write(const char* path) const {
    const dImage* source = image();
    if (!source) return set_error(dErrNoImage);
    if (!path) return set_error(dErrOpen);
    LockScope lock(enter, leave);
    const bool direct = source->color_class() == dDirectImageClass;
    FpxColorSpace space;
    space.count = direct ? 4 : 2;
    const int codes[2][4] = {{FPX_ALPHA, FPX_MONOCHROME},
                             {FPX_ALPHA, FPX_RED, FPX_GREEN, FPX_BLUE}};
    // direct picks the row. All 4 codes are copied, but for an indexed image the count of 2 leaves
    // the last two without meaning. The order, alpha first, matches the one describe uses.
    std::copy(codes[direct], codes[direct] + 4, space.codes);
    // JPEG applies to direct-colour images alone; an indexed image is written uncompressed
    // whatever the encoding says.
    const bool jpeg = encoding_ == dEncodingJPEG && direct;
    FpxImage* fpx = nullptr;
    if (FpxCreateImage(path, unsigned(source->width()), unsigned(source->height()), kTile, kTile,
                       &space, 0, jpeg ? FPX_JPEG_BY_QUALITY : FPX_NONE, &fpx) != FPX_OK)
        return set_error(dErrOpen);
    if (summary_) {
        const FpxSummary kept = dFpxToolkitSummary(*summary_);
        FpxSetSummary(fpx, &kept);
    }
    // This switch belongs to the toolkit and not to the one file, so it has to be set before the
    // pixels are written and put back afterwards.
    if (!multi_image_) FpxSetPyramidOption(0);
    if (encoding_ == dEncodingJPEG) FpxSetJpegQuality(fpx, q_level_);
    const FpxImageDesc desc = describe(*source, space.count, h_sample_, v_sample_);
    dProgress progress(dFPXWriteProgressId, source->width() * source->height(), monitor_arg());
    progress.begin();
    // The corners are inclusive: a 640 x 480 image goes from 0, 0 to 639, 479.
    const int written =
        FpxWriteRectangle(fpx, 0, 0, source->width() - 1, source->height() - 1, &desc);
    // Closed before the result is tested, so a failed write does not leave the toolkit's image
    // open.
    FpxCloseImage(fpx);
    // The pyramid switch is the toolkit's own: the next file gets its pyramid again.
    FpxSetPyramidOption(1);
    progress.finish();
    if (written != FPX_OK) return set_error(dErrWrite);
    return source->size();
}

int dFPXImageFile::get_imageinfo(dImageInfo& info) {
    const dImage* held = image();
    if (!held) return -1;
    info.file_type = dFileFPX;
    info.screen_width = info.width = held->width();
    info.screen_height = info.height = held->height();
    info.x_offset = info.y_offset = 0;
    // A grey image counts its index and alpha bytes, 16 bits; otherwise the four bytes of a direct
    // pixel are reported.
    info.bit_count = short(held->greyscale() ? 16 : 32);
    info.compression = short(encoding_);
    // The cast is valid only for an info of the FlashPix kind; others get just the common fields.
    // If the summary cannot be copied, the error is recorded but the answer is still 0.
    if (info.type() == dFileFPX && summary_ &&
        !static_cast<dFPXImageInfo&>(info).set_summary_info(summary_))
        set_error(dErrNoMemory);
    return 0;
}

// Takes over nothing but the summary, merged into the one held; size, bit count and compression in
// info are ignored.
int dFPXImageFile::set_imageinfo(dImageInfo& info) {
    if (!image()) return -1;
    if (info.type() == dFileFPX) {
        const FpxSummaryInfo* given = static_cast<dFPXImageInfo&>(info).summary_info();
        if (given) set_summary_info(given);
    }
    return 0;
}

// Returns its error code without recording it in an object. info is written only when the file
// opened and its size could be worked out.
int dFPXImageFile::read_imageinfo(dImageInfo& info, const char* path) {
    if (!dFpxTakeUse(0)) return -1;
    int result = dErrOpen;
    if (path) {
        // The enclosing block matters: it closes the file before the toolkit use is given back
        // below.
        OpenFpx fpx(path);
        long width = 0, height = 0;
        int resolutions = 0, compression = FPX_NONE;
        if (!fpx.opened()) {
            result = fpx.failure();
        } else if (!fpx.size(width, height)) {
            result = dErrMalformed;
        } else {
            FpxGetResolutionInfo(fpx.image(), &resolutions, &compression);
            info.file_type = dFileFPX;
            info.width = int(width);
            info.height = int(height);
            // Counts the file's own components at 8 bits each, so grey without alpha is 8 here,
            // although get_imageinfo reports 16 once it is loaded.
            info.bit_count = short(8 * fpx.space().count);
            info.compression = short(jpeg_option(compression) ? dEncodingJPEG : dEncodingNone);
            result = 0;
        }
    }
    dFpxGiveUse();
    return result;
}

// The answer is either the number of resolutions or an error code; width and height receive the
// full size after the viewing transform.
int dFPXImageFile::get_resolutions(long& width, long& height, const char* path) {
    if (!dFpxTakeUse(0)) return -1;
    int result = dErrOpen;
    if (path) {
        OpenFpx fpx(path);
        int resolutions = 0;
        if (!fpx.opened())
            result = fpx.failure();
        else if (!fpx.size(width, height))
            result = dErrMalformed;
        else if (FpxGetResolutionInfo(fpx.image(), &resolutions, nullptr) != FPX_OK)
            result = -1;
        else
            result = resolutions;
    }
    dFpxGiveUse();
    return result;
}

bool dFPXImageFile::is_flashpix_file(const char* path) {
    // Judges by the name alone, without opening the file: the part from the last dot must be .fpx
    // in either case, so a null path or a name without a dot is refused.
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    return dot && strcasecmp(dot, ".fpx") == 0;
}

// The record returned still belongs to this object, and a later read or summary call may delete
// it. With no path, or a file that does not open, the summary already held is returned.
FpxSummaryInfo* dFPXImageFile::get_summary_info(const char* path) {
    if (!path) return summary_;
    OpenFpx fpx(path);
    if (!fpx.opened()) return summary_;
    // The old summary goes before the new one is fetched, so a file that opens but yields no
    // summary leaves null.
    if (summary_) {
        dClearSummaryInfo(*summary_);
        delete summary_;
        summary_ = nullptr;
    }
    FpxSummary fetched;
    fetched.valid = FpxAllSummaryFields;
    auto* summary = new (std::nothrow) FpxSummaryInfo;
    if (summary && FpxGetSummary(fpx.image(), &fetched) == FPX_OK) {
        dFpxTakeSummary(*summary, fetched);
        summary_ = summary;
    } else {
        delete summary;
    }
    return summary_;
}

// Fills the caller's record and leaves the object's own summary alone.
int dFPXImageFile::get_summary_info(FpxSummaryInfo* info, const char* path) {
    if (!info) return set_error(dErrFailure);
    if (!path) return set_error(dErrOpen);
    OpenFpx fpx(path);
    if (!fpx.opened()) return set_error(fpx.failure());
    FpxSummary fetched;
    // The flags are an input here: they choose which fields are asked for, so the caller must set
    // them before the call.
    fetched.valid = info->flags & FpxAllSummaryFields;
    const int rc = FpxGetSummary(fpx.image(), &fetched);
    if (rc != FPX_OK) return set_error(rc == FPX_MEMORY ? dErrNoMemory : dErrFailure);
    dFpxTakeSummary(*info, fetched);
    return 0;
}

// Merges the fields flagged in info into the summary held, leaving it unchanged for null. If
// memory runs out, the whole summary is dropped, including fields set earlier, so that no
// half-merged record remains.
int dFPXImageFile::set_summary_info(const FpxSummaryInfo* info) {
    if (!info) return 0;
    if (!summary_) summary_ = new (std::nothrow) FpxSummaryInfo;
    if (!summary_ || !dMergeSummaryInfo(*summary_, *info, info->flags)) {
        free_summary_info(summary_);
        delete summary_;
        summary_ = nullptr;
        return set_error(dErrNoMemory);
    }
    return 0;
}

// Empties the record without deleting it; the callers here that own the record delete it
// themselves.
void dFPXImageFile::free_summary_info(FpxSummaryInfo* info) {
    if (info) dClearSummaryInfo(*info);
}

dFPXImageInfo::dFPXImageInfo(const dFPXImageInfo& other) : dImageInfo(other) {
    set_summary_info(other.summary_);
}

dFPXImageInfo& dFPXImageInfo::operator=(const dFPXImageInfo& other) {
    if (this == &other) return *this;
    dImageInfo::operator=(other);
    set_summary_info(other.summary_);
    return *this;
}

dFPXImageInfo::~dFPXImageInfo() {
    reset_summary_info();
}

// Replaces the summary, unlike the image file's call of the same name, which merges. The old
// record is freed first, so info must not be the summary held here; on failure none is left.
bool dFPXImageInfo::set_summary_info(const FpxSummaryInfo* info) {
    reset_summary_info();
    if (!info) return true;
    summary_ = new (std::nothrow) FpxSummaryInfo;
    if (!summary_ || !dMergeSummaryInfo(*summary_, *info, info->flags)) {
        reset_summary_info();
        return false;
    }
    return true;
}

// Leaves the pointer null, so a repeated call, or the destructor after it, finds nothing to free.
int dFPXImageInfo::reset_summary_info() {
    if (summary_) dClearSummaryInfo(*summary_);
    delete summary_;
    summary_ = nullptr;
    return 0;
}
