#include "composer/document/com_dib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "compose/blend_bg_image.h"
#include "compose/j_composite_image.h"
#include "compose/warp_image.h"
#include "composer/document/block_preview.h"
#include "composer/document/com_progress.h"
#include "composer/document/placement_strips.h"
#include "composer/document/property_values.h"
#include "composer/progress/report_progress.h"
#include "composer/settings/com_preferences.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "core/pixels/fill_image.h"
#include "platform/documents/archive.h"
#include "toolkit/display/kro_dib.h"
#include "toolkit/file_kind.h"
#include "toolkit/properties/image_prop.h"
#include "toolkit/properties/png_prop.h"
#include "toolkit/status_code.h"
#include "toolkit/v_image_handle.h"

using platform::CArchive;
using platform::CArchiveException;
using platform::CreateSerialObject;
using platform::CRuntimeClass;

const CRuntimeClass CComDib::runtimeClass{"CComDib", 0, &CreateSerialObject<CComDib>,
                                          &platform::CObject::runtimeClass};

namespace {

/// Quad coordinates an archive may give: the 16-bit range of canvas coordinates, so that a
/// damaged stream cannot ask for a display image of billions of pixels.
constexpr int32_t kMaxStoredCoordinate = 32767;

bool stored_coordinate(int32_t v) {
    return v >= -kMaxStoredCoordinate && v <= kMaxStoredCoordinate;
}

/// The document keys of the corners, x then y for corners 0 to 3.
constexpr const char* kCornerKeys[8] = {
    "image position1 x", "image position1 y", "image position2 x", "image position2 y",
    "image position3 x", "image position3 y", "image position4 x", "image position4 y"};
constexpr const char* kAlphaKey = "image alpha";

/// The interpolation of the final rendering: the "Object Interpolation" preference (0
/// nearest, 1 bilinear, 2 cubic), held to that range whoever set it.
dInterType final_interpolation() {
    return static_cast<dInterType>(std::clamp(ThePreferences().object_interpolation, 0, 2));
}

/// The monitor of long object operations (load, export, display rebuild): the composer's
/// standard progress callback over the program-wide cancel flag, which is cleared when the
/// operation starts. Loading and exporting may be cancelled with Escape (nothing is lost:
/// the object or the file stays as it was); a display rebuild may not, as the object would
/// be left without its display image. The main window hears the end when it goes out of
/// scope.
class ObjectProgress {
  public:
    enum class Escape { cancels, ignored };
    explicit ObjectProgress(Escape escape)
        : monitor_{escape == Escape::cancels ? &ReportProgressEsc : &ReportProgress,
                   &ProgressCancelFlag} {
        ProgressCancelFlag = 0;
    }
    ObjectProgress(const ObjectProgress&) = delete;
    ObjectProgress& operator=(const ObjectProgress&) = delete;
    ~ObjectProgress() { EndProgress(); }
    const dMonitorArg* monitor() const { return &monitor_; }

  private:
    dMonitorArg monitor_;
};

bool same_shape(const dDirectImage* a, const dDirectImage* b) {
    return a && b && a->bit_count() == b->bit_count() && a->width() == b->width() &&
           a->height() == b->height();
}

/// A new w x h image whose buffer has a quarter more rows to spare, so that the slightly
/// larger steps of a drag that follow fit in it (reshape keeps a buffer the new rows fit).
dDirectImage* ImageWithSpare(int32_t w, int32_t h) {
    dDirectImagePtr image(dCreateDirectImage());
    if (!image || image->set_dimension(w, h + h / 4 + 1, nullptr) != 0 || image->reshape(w, h) != 0)
        return nullptr;
    return image.release();
}

/// The quad moved so that its bounding rectangle starts at (0, 0): where the display image's
/// pixels are.
CComQuad AtOrigin(const CComQuad& quad) {
    const dPoint at = quad.GetTopLeft();
    CComQuad moved = quad;
    moved.OffsetBack(at.x, at.y);
    return moved;
}

/// What the display image shows where the source does not reach.
const ARGB kClear(0, 0, 0, 0);

/// The pixels of a strip of a drag's warp: 1 MB, which stays in a core's second-level cache
/// from its warp to its compositing. Its rows are a multiple of the rows the warp walks
/// side by side, so that no strip ends in rows walked with lanes to spare or alone.
constexpr int64_t kWarpStripPixels = int64_t(1) << 18;

/// Makes `mine` hold the other's pixels: in place when the shapes match, else a new copy.
void copy_image_into(dDirectImagePtr& mine, const dDirectImage* theirs) {
    constexpr int all = dChannelAlpha | dChannelRed | dChannelGreen | dChannelBlue;
    if (same_shape(mine.get(), theirs) && dCopyImage(mine.get(), theirs, all) == 0) return;
    mine.reset();
    mine.reset(CopyDirectImage(theirs));
}

} // namespace

int64_t PlacementPixels(const CComDib& object) {
    RECT r;
    object.GetBoundRect(r);
    return int64_t(r.right - r.left) * int64_t(r.bottom - r.top);
}

dDirectImage* CopyDirectImage(const dDirectImage* image) {
    if (!image) return nullptr;
    dDirectImagePtr copy(dCreateDirectImage(image));
    if (copy && image->buffer() && !copy->buffer()) return nullptr;
    return copy.release();
}

CComDib::~CComDib() {
    DestroyImages();
}

void CComDib::DestroyImages() {
    pending_ = Pending::nothing;
    display_.reset();
    source_.reset();
}

void CComDib::Reset() {
    DestroyImages();
    quad_.SetEmpty();
    alpha_ = 255;
}

bool CComDib::CreateImage(int32_t width, int32_t height, unsigned char* buffer) {
    if (width <= 0 || height <= 0) return false;
    source_.reset();
    source_.reset(dCreateDirectImage());
    if (!source_ || source_->set_dimension(width, height, buffer) != 0) return false;
    const dPoint at = GetPosition();
    quad_ = CComQuad(at.x, at.y, width, height);
    return true;
}

bool CComDib::LoadImageFile(const char* path) {
    int status = 0;
    return LoadImageFile(path, status);
}

bool CComDib::LoadImageFile(const char* path, int& status, bool* data_ended_early,
                            std::string* cause) {
    ObjectProgress progress(ObjectProgress::Escape::cancels);
    vImageHandle handle;
    handle.set_monitor(progress.monitor());
    // The object keeps true-colour pixels: a picture of grey levels or indices is decoded
    // straight into them.
    const bool loaded = handle.load_true_colour_file(path);
    status = handle.last_status();
    if (!loaded) {
        if (cause) *cause = handle.failure_cause();
        return false;
    }
    if (data_ended_early) *data_ended_early = handle.loader().data_ended_early();
    dImagePtr image(handle.loader_to_change()->detach_image());
    if (image) image->set_monitor_arg(nullptr);
    auto* direct = dynamic_cast<dDirectImage*>(image.get());
    if (!direct || !direct->buffer()) {
        status = vStatusToCode(dErrNoImage);
        return false;
    }
    image.release();
    SetImage(direct);
    return true;
}

namespace {

/// Prepares the copy of a transparent image for a file of `kind`; false when it cannot.
bool prepare_transparent(vImageHandle& handle, dDirectImage* copy, const dDirectImage* shown,
                         vFileKind kind, vGifProp& gif) {
    const ARGB white(255, 255, 255, 255);
    const int32_t w = copy->width();
    const int32_t h = copy->height();
    if (kind == vFilePNG) {
        // Transparent white under the image: fully transparent pixels store white.
        return dCreateColor1Image(copy, ARGB(0, 255, 255, 255)) == 0 &&
               dJCompositeImage(copy, copy, 0, 0, w, h, shown, shown, 0, 0, 255, 1,
                                dJCopyOnTransparent) == 0;
    }
    if (dBlendBGImage(copy, 0, 0, w, h, white, 255) != 0) return false;
    if (kind != vFileGIF) return true;
    if (dCopyImage(copy, shown, dChannelAlpha) != 0) return false;
    if (!handle.reduce_colors(255, true, 3, 1, 0, nullptr)) return false;
    if (handle.loader().transparent_index() >= 0) {
        handle.set_transparent_color(0xFFFFFF);
        gif.transparent = true;
    }
    return true;
}

} // namespace

bool CComDib::ExportFile(const char* path, std::string* cause) const {
    const auto fail = [cause](std::string why) {
        if (cause) *cause = std::move(why);
        return false;
    };
    const vFileKind kind = FileTypeFromExtension(path);
    if (kind != vFileGIF && kind != vFileJPEG && kind != vFilePNG && kind != vFileBMP)
        return fail("pictures are written as GIF, JPEG, PNG or BMP files");
    const dDirectImage* shown = GetImage(kShownImage);
    if (!shown) return fail(vErrorText(dErrNoImage));
    dDirectImagePtr owned(CopyDirectImage(shown));
    if (!owned) return fail(vErrorText(dErrNoMemory));
    ObjectProgress progress(ObjectProgress::Escape::cancels);
    vImageHandle handle;
    if (!handle.set_image(owned.get(), 0, 0, 0, owned->width(), owned->height()))
        return fail(handle.failure_cause());
    // The handle owns the copy from here on.
    dDirectImage* copy = owned.release();
    vGifProp gif;
    gif.transparent = false;
    if (handle.loader().transparency_kind() != vTransparencyOpaque &&
        !prepare_transparent(handle, copy, shown, kind, gif))
        return fail(handle.last_status() != 0 ? handle.failure_cause() : vErrorText(dErrFailure));
    handle.set_monitor(progress.monitor());
    int written = 0;
    if (kind == vFileGIF)
        written = handle.save_gif(path, &gif);
    else if (kind == vFileJPEG)
        written = handle.save_jpeg(path, nullptr);
    else if (kind == vFilePNG)
        written = handle.save_png(path, nullptr);
    else
        written = handle.save_bmp(path, nullptr);
    return written > 0 || fail(handle.failure_cause());
}

void CComDib::SetImage(dDirectImage* image) {
    const dPoint at = GetPosition();
    DestroyImages();
    source_.reset(image);
    if (image) quad_ = CComQuad(at.x, at.y, image->width(), image->height());
}

dDirectImage* CComDib::GetImage(int kind) const {
    if (kind == kSourceImage) return source_.get();
    Settle();
    if (kind == kShownImage) return display_ ? display_.get() : source_.get();
    return display_.get();
}

dDirectImage* CComDib::DetachImage() {
    Settle();
    dDirectImage* shown = display_ ? display_.release() : source_.release();
    DestroyImages();
    return shown;
}

dPoint CComDib::GetPosition(bool centre) const {
    return centre ? quad_.GetCenter() : quad_.GetTopLeft();
}

void CComDib::MoveTo(int32_t x, int32_t y, bool centre) {
    const dPoint now = GetPosition(centre);
    quad_.Offset(x - now.x, y - now.y);
}

dSize CComDib::GetSize() const {
    const RECT r = quad_.GetBoundRect();
    return dSize(r.right - r.left, r.bottom - r.top);
}

void CComDib::GetBoundRect(RECT& rect) const {
    quad_.GetBoundRect(rect);
}

int CComDib::GetImageSize() const {
    const dDirectImage* shown = GetImage(kShownImage);
    return shown && shown->buffer() ? shown->size() : 0;
}

int CComDib::GetRowBytes() const {
    const dDirectImage* shown = GetImage(kShownImage);
    return shown && shown->buffer() ? shown->line_size() : 0;
}

uint8_t* CComDib::GetPixelAddress(int32_t x, int32_t y) const {
    const dDirectImage* shown = GetImage(kShownImage);
    if (!shown || !shown->buffer()) return nullptr;
    if (x < 0 || y < 0 || x >= shown->width() || y >= shown->height()) return nullptr;
    return reinterpret_cast<uint8_t*>(shown->pixels(y) + x);
}

bool CComDib::HitTest(int32_t x, int32_t y) const {
    const uint8_t* pixel = GetPixelAddress(x, y);
    return pixel && pixel[3] != 0;
}

void CComDib::CompositeOnto(CComDib& target, int32_t dx, int32_t dy, int32_t w, int32_t h,
                            int32_t sx, int32_t sy) const {
    if (w <= 0 || h <= 0) return;
    dDirectImage* dst = target.GetImage(kShownImage);
    if (!dst) return;
    // A drag's view-scale warp is drawn in blocks straight from the small image, its
    // nearest warp strip by strip.
    if (pending_ == Pending::spread &&
        CompositeBlocks(BlockPreview{preview_.get(), preview_frame_, preview_step_}, GetSize(), dst,
                        dx, dy, w, h, sx, sy, alpha_, strips_))
        return;
    if (pending_ == Pending::warp && CompositeWarpStrips(dst, dx, dy, w, h, sx, sy)) return;
    const dDirectImage* src = GetImage(kShownImage);
    if (!src) return;
    dJCompositeImage(dst, dst, dx, dy, w, h, src, src, sx, sy, alpha_, 1, 0);
}

CComDib* CComDib::Clone() const {
    if (!source_) return nullptr;
    std::unique_ptr<platform::CObject> made(GetRuntimeClass()->CreateObject());
    auto* clone = dynamic_cast<CComDib*>(made.get());
    if (!clone) return nullptr;
    Settle();
    clone->source_.reset(CopyDirectImage(source_.get()));
    if (!clone->source_) return nullptr;
    if (display_) {
        clone->display_.reset(CopyDirectImage(display_.get()));
        if (!clone->display_) return nullptr;
    }
    clone->alpha_ = alpha_;
    clone->quad_ = quad_;
    made.release();
    return clone;
}

CComDib& CComDib::Copy(const CComDib& other) {
    if (&other == this) return *this;
    pending_ = Pending::nothing;
    copy_image_into(source_, other.source_.get());
    copy_image_into(display_, other.GetImage(kDisplayImage));
    alpha_ = other.alpha_;
    quad_ = other.quad_;
    return *this;
}

bool CComDib::FlipRotate(int kind) {
    CComQuad quad = quad_;
    switch (kind) {
    case kFlipHorizontal:
        quad.FlipHorizontal();
        break;
    case kFlipVertical:
        quad.FlipVertical();
        break;
    case kRotateRight:
        quad.Rotate90Right();
        break;
    case kRotateHalfTurn:
        quad.Rotate180();
        break;
    case kRotateLeft:
        quad.Rotate90Left();
        break;
    default:
        return false;
    }
    SetQuadEx(quad, 1);
    return true;
}

void CComDib::SetQuadEx(const CComQuad& quad, int32_t quality, int32_t preview_step) {
    quality_ = quality;
    preview_step_ = quality == 1 ? 1 : std::max(preview_step, 1);
    if (quality == 1) {
        preview_.reset();
        preview_source_.reset();
        strips_.clear();
        shows_preview_ = false;
        SetQuad(quad);
    } else {
        Place(quad, true);
    }
}

bool CComDib::SetQuad(const CComQuad& quad) {
    return Place(quad, false);
}

bool CComDib::Place(const CComQuad& quad, bool drag) {
    const RECT bound = quad.GetBoundRect();
    if (bound.right <= bound.left || bound.bottom <= bound.top) return false;
    quad_ = quad;
    // The old display image is only a buffer from here on: the new one is warped into it,
    // which spares a large allocation per frame while the user drags.
    dDirectImagePtr old(display_.release());
    pending_ = Pending::nothing;
    if (source_ && quad != CComQuad(bound.left, bound.top, source_->width(), source_->height()))
        BuildDisplayImage(old.get(), drag);
    if (old == display_) old.release();
    return true;
}

void CComDib::ReplaceDisplayImage(dDirectImage* image) {
    pending_ = Pending::nothing;
    if (image != display_.get()) display_.reset(image);
}

void CComDib::BuildDisplayImage(dDirectImage* reuse, bool drag) {
    // Whatever is built now, an earlier drag step's warp must not be made over it.
    pending_ = Pending::nothing;
    if (!source_) return;
    const CComQuad moved = AtOrigin(quad_);
    const CComQuad whole(0, 0, source_->width(), source_->height());
    shows_preview_ = quality_ != 1 && preview_step_ > 1 && BuildPreviewImage(moved);
    if (shows_preview_) {
        // The old display image waits as the buffer of a spread someone may ask for.
        display_.reset(reuse);
        pending_ = Pending::spread;
        return;
    }
    const dSize size = GetSize();
    // The reused image takes the new size in its own buffer while the size changes little,
    // as it does from frame to frame of a stretch.
    if (reuse && (!reuse->buffer() || reuse->reshape(size.w, size.h) != 0)) reuse = nullptr;
    const bool final = quality_ == 1;
    if (drag && !final) {
        // The canvas draws the step strip by strip; a new buffer has rows to spare for the
        // slightly larger steps that follow.
        display_.reset(reuse ? reuse : ImageWithSpare(size.w, size.h));
        if (display_) pending_ = Pending::warp;
        return;
    }
    const dInterType type = final ? final_interpolation() : dInterNearest;
    std::optional<ObjectProgress> progress;
    if (final) {
        progress.emplace(ObjectProgress::Escape::ignored);
        source_->set_monitor_arg(progress->monitor());
    }
    if (reuse)
        display_.reset(dTrans424Image(reuse, source_.get(), moved, whole, kClear, type) == 0
                           ? reuse
                           : nullptr);
    else
        display_.reset(dTrans424Image(source_.get(), moved, whole, kClear, type));
    source_->set_monitor_arg(nullptr);
    if (display_) display_->set_monitor_arg(nullptr);
}

const dDirectImage* CComDib::PreviewSource(int32_t step) {
    if (step <= 1) return source_.get();
    if (preview_source_ && preview_source_step_ == step) return preview_source_.get();
    const int32_t w = (source_->width() + step - 1) / step;
    const int32_t h = (source_->height() + step - 1) / step;
    preview_source_.reset(dCreateDirectImage());
    if (!preview_source_ || preview_source_->set_dimension(w, h, nullptr) != 0) {
        preview_source_.reset();
        return nullptr;
    }
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* in = source_->pixels(y * step);
        uint32_t* out = preview_source_->pixels(y);
        for (int32_t x = 0; x < w; ++x)
            out[x] = in[x * step];
    }
    preview_source_step_ = step;
    return preview_source_.get();
}

bool CComDib::BuildPreviewImage(const CComQuad& moved) {
    const int32_t step = preview_step_;
    // The view shows a source pixel in `step` / scale document pixels: a picture at its own
    // size seen at half size shows every other source pixel, one twice as large all of them.
    const auto length = [](const dPoint& a, const dPoint& b) {
        return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    };
    const double scale =
        std::max(length(moved.corner[0], moved.corner[1]) / std::max(source_->width() - 1, 1),
                 length(moved.corner[0], moved.corner[3]) / std::max(source_->height() - 1, 1));
    const int32_t source_step = scale > 0 ? std::clamp(int32_t(step / scale), 1, step) : 1;
    const dDirectImage* source = PreviewSource(source_step);
    if (!source) return false;
    CComQuad scaled = moved;
    for (dPoint& p : scaled.corner)
        p = dPoint(p.x / step, p.y / step);
    const CComQuad whole(0, 0, source->width(), source->height());
    dRectangle frame;
    if (dGetTrans424ImageSize(&frame, scaled) != 0 || frame.w <= 0 || frame.h <= 0) return false;
    if (!preview_ || preview_->reshape(frame.w, frame.h) != 0) {
        preview_.reset(ImageWithSpare(frame.w, frame.h));
        if (!preview_) return false;
    }
    if (dTrans424Image(preview_.get(), source, scaled, whole, kClear, dInterNearest) != 0)
        return false;
    preview_frame_ = frame;
    return true;
}

void CComDib::Settle() const {
    if (pending_ == Pending::spread)
        SpreadPreview();
    else if (pending_ == Pending::warp)
        WarpPending();
}

void CComDib::SpreadPreview() const {
    pending_ = Pending::nothing;
    const dSize size = GetSize();
    if (!display_ || !display_->buffer() || display_->reshape(size.w, size.h) != 0)
        display_.reset(ImageWithSpare(size.w, size.h));
    if (display_)
        SpreadBlocks(BlockPreview{preview_.get(), preview_frame_, preview_step_}, *display_);
}

void CComDib::WarpPending() const {
    pending_ = Pending::nothing;
    const CComQuad whole(0, 0, source_->width(), source_->height());
    if (dTrans424Image(display_.get(), source_.get(), AtOrigin(quad_), whole, kClear,
                       dInterNearest) != 0)
        display_.reset();
}

bool CComDib::CompositeWarpStrips(dDirectImage* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                                  int32_t sx, int32_t sy) const {
    const dSize size = GetSize();
    if (sx < 0 || sy < 0 || w > size.w - sx || h > size.h - sy) return false;
    const CComQuad moved = AtOrigin(quad_);
    const CComQuad whole(0, 0, source_->width(), source_->height());
    // A strip whose warp fails is drawn from the whole display image afterwards: each row
    // is composited exactly once either way.
    std::mutex failures_lock;
    std::vector<std::pair<int32_t, int32_t>> failures;
    const auto pass = [&](int32_t r0, int32_t r1, dDirectImage& strip) {
        if (dTrans424Rows(&strip, sy + r0, r1 - r0, source_.get(), moved, whole, kClear,
                          dInterNearest) == 0) {
            dJCompositeImage(dst, dst, dx, dy + r0, w, r1 - r0, &strip, &strip, sx, 0, alpha_, 1,
                             0);
            return;
        }
        const std::lock_guard<std::mutex> hold(failures_lock);
        failures.emplace_back(r0, r1);
    };
    // A pixel's work: its walk through the source and its compositing.
    if (!RunStrips(size.w, StripRows(size.w, kWarpStripPixels, dTrans424RowGroup), h, 4, strips_,
                   pass))
        return false;
    if (failures.empty()) return true;
    Settle();
    for (const auto& [r0, r1] : failures)
        if (display_)
            dJCompositeImage(dst, dst, dx, dy + r0, w, r1 - r0, display_.get(), display_.get(), sx,
                             sy + r0, alpha_, 1, 0);
    return true;
}

void CheckArchivedPlacement(CArchive& ar, const CComQuad& quad, int images) {
    for (const dPoint& p : quad.corner)
        if (!stored_coordinate(p.x) || !stored_coordinate(p.y))
            throw CArchiveException(CArchiveException::genericException);
    // The placement builds images of the quad's bounding size from a few bytes: they are
    // bounded like a document file's before anything is built.
    if (images <= 0) return;
    const RECT bound = quad.GetBoundRect();
    const int64_t pixels = int64_t(bound.right - bound.left) * (bound.bottom - bound.top);
    if (pixels > kMaxPlacementPixels) throw CArchiveException(CArchiveException::genericException);
    ar.Spend(uint64_t(pixels) * uint64_t(images), uint64_t(ArchivePlacementBudget(ar.GetLength())));
}

int64_t ArchivePlacementBudget(size_t archive_bytes) {
    const int64_t by_bytes =
        int64_t(std::min<size_t>(archive_bytes, size_t(kMaxTotalPlacementPixels)));
    return std::min(kMaxPlacementPixels + kArchivePixelsPerByte * by_bytes,
                    kMaxTotalPlacementPixels);
}

int64_t DocumentPlacementBudget(int64_t file_bytes) {
    const int64_t by_bytes = std::clamp<int64_t>(file_bytes, 0, kMaxTotalPlacementPixels);
    return std::min(2 * kMaxPlacementPixels + kArchivePixelsPerByte * by_bytes,
                    kMaxTotalPlacementPixels);
}

void CComDib::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // A source whose pixels could not be had (a failed CreateImage) is stored as no
        // image: its size without the pixel bytes would leave the rest of the archive
        // unreadable.
        const bool pixels = source_ && source_->buffer();
        ar << (pixels ? source_->width() : 0) << (pixels ? source_->height() : 0);
        if (pixels) ar.Write(source_->buffer(), source_->size());
        for (const dPoint& p : quad_.corner)
            ar << p.x << p.y;
        ar << static_cast<int32_t>(alpha_);
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    ar >> width >> height;
    if (width < 0 || height < 0 || (width == 0) != (height == 0))
        throw CArchiveException(CArchiveException::genericException);
    dDirectImagePtr image;
    if (width > 0) {
        ar.EnsureAvailable(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4);
        image.reset(dCreateDirectImage());
        if (!image || image->set_dimension(width, height, nullptr) != 0)
            throw CArchiveException(CArchiveException::genericException);
        // Rows of 32-bit pixels carry no padding, so the stored bytes fill the buffer.
        ar.Read(image->buffer(), image->size());
    }
    CComQuad quad;
    int32_t alpha = 255;
    for (dPoint& p : quad.corner)
        ar >> p.x >> p.y;
    ar >> alpha;
    CheckArchivedPlacement(ar, quad, image ? PlacementImages() : 0);
    Reset();
    if (image) {
        SetImage(image.release());
        SetQuadEx(quad, 1);
    }
    alpha_ = static_cast<uint8_t>(alpha & 0xff);
}

int CComDib::ReadProperties(vImageHandle& handle, const vPngProp& properties) {
    Reset();
    vGeneric* loader = handle.loader_to_change();
    dImagePtr image(loader ? loader->detach_image() : nullptr);
    auto* direct = dynamic_cast<dDirectImage*>(image.get());
    if (!direct) return -1;
    image.release();
    SetImage(direct);
    CComQuad quad;
    for (int i = 0; i < 8; ++i) {
        // Corners beyond any canvas are refused like missing ones: they would ask the
        // placement that follows for a display image of billions of pixels.
        const std::optional<int32_t> v = ReadPropertyInt32(properties, kCornerKeys[i]);
        if (!v || !stored_coordinate(*v)) return -3;
        (i % 2 ? quad.corner[i / 2].y : quad.corner[i / 2].x) = *v;
    }
    quad_ = quad;
    const std::optional<int32_t> alpha = ReadPropertyInt32(properties, kAlphaKey);
    if (!alpha) return -3;
    alpha_ = static_cast<uint32_t>(*alpha) <= 255 ? static_cast<uint8_t>(*alpha) : 255;
    return 1;
}

int CComDib::WriteProperties(vImageHandle& handle, vPngProp& properties) const {
    dDirectImagePtr copy(CopyDirectImage(source_.get()));
    if (!copy || !handle.set_image(copy.get(), 0, 0, 0, copy->width(), copy->height())) return -3;
    copy.release();
    for (int i = 0; i < 8; ++i) {
        const dPoint& p = quad_.corner[i / 2];
        if (!WritePropertyInt32(properties, kCornerKeys[i], i % 2 ? p.y : p.x)) return -3;
    }
    return WritePropertyInt32(properties, kAlphaKey, alpha_) ? 1 : -3;
}

void FillObjectImage(CComDib& object, uint32_t value, const RECT* rect) {
    dDirectImage* shown = object.GetImage(kShownImage);
    if (!shown || !shown->buffer()) return;
    RECT area{0, 0, shown->width(), shown->height()};
    if (rect) {
        area.left = std::max(area.left, rect->left);
        area.top = std::max(area.top, rect->top);
        area.right = std::min(area.right, rect->right);
        area.bottom = std::min(area.bottom, rect->bottom);
        if (area.right <= area.left || area.bottom <= area.top) return;
    }
    // 0xAABBGGRR to the pixel value 0xAARRGGBB: swap red and blue.
    const uint32_t pixel =
        (value & 0xff00ff00u) | ((value & 0xffu) << 16) | ((value >> 16) & 0xffu);
    // The first row is filled pixel by pixel and copied to the others: the copy moves whole
    // vectors, which the canvas's repaint of large areas every frame notices.
    uint32_t* first = shown->pixels(area.top) + area.left;
    const size_t width = size_t(area.right - area.left);
    std::fill_n(first, width, pixel);
    for (int32_t y = area.top + 1; y < area.bottom; ++y)
        std::memcpy(shown->pixels(y) + area.left, first, width * sizeof(uint32_t));
}

void TileObjectImage(const CComDib& source, CComDib& destination, const RECT* clip,
                     int32_t origin_x, int32_t origin_y) {
    const dDirectImage* tile = source.GetImage(kShownImage);
    dDirectImage* dst = destination.GetImage(kShownImage);
    const dSize tile_size = source.GetSize();
    const dSize dst_size = destination.GetSize();
    if (!tile || !dst || tile_size.w <= 0 || tile_size.h <= 0) return;
    RECT area{origin_x, origin_y, dst_size.w, dst_size.h};
    if (clip) {
        area.left = std::max(area.left, clip->left);
        area.top = std::max(area.top, clip->top);
        area.right = std::min(area.right, clip->right);
        area.bottom = std::min(area.bottom, clip->bottom);
    }
    if (area.right <= area.left || area.bottom <= area.top) return;
    constexpr int all = dChannelAlpha | dChannelRed | dChannelGreen | dChannelBlue;
    // Start at the tile that holds the area's top-left, so that a far origin costs nothing.
    const int32_t first_x = origin_x + (area.left - origin_x) / tile_size.w * tile_size.w;
    const int32_t first_y = origin_y + (area.top - origin_y) / tile_size.h * tile_size.h;
    for (int32_t ty = first_y; ty < area.bottom; ty += tile_size.h)
        for (int32_t tx = first_x; tx < area.right; tx += tile_size.w) {
            const int32_t left = std::max(tx, area.left);
            const int32_t top = std::max(ty, area.top);
            const int32_t right = std::min(tx + tile_size.w, area.right);
            const int32_t bottom = std::min(ty + tile_size.h, area.bottom);
            dCopyImage(dst, left, top, right - left, bottom - top, tile, left - tx, top - ty, all);
        }
}
