/*
 * Holds images for the document's objects in three layers. The base owns one dDirectImage and
 * guards its methods against a missing image or missing pixels. The sized layer adds a wanted size
 * that SetSize changes at once and Update later applies to the pixels, so the two can differ in
 * between. The alpha layer keeps one alpha value and writes it into the pixels after a successful
 * Update. Code that reads or writes pixels by the wanted size must therefore wrap its coordinates
 * to those that exist.
 */
#include "composer/document/image_holders.h"

#include <cstring>

#include "core/model/image_exports.h"
#include "platform/documents/archive.h"

using platform::CArchive;
using platform::CreateSerialObject;
using platform::CRuntimeClass;

// Each definition names its base class's runtimeClass, which links the three holders into a chain
// up to CObject.
const CRuntimeClass CDImg::runtimeClass{"CDImg", 0, &CreateSerialObject<CDImg>,
                                        &platform::CObject::runtimeClass};
const CRuntimeClass CSizedDImg::runtimeClass{"CSizedDImg", 0, &CreateSerialObject<CSizedDImg>,
                                             &CDImg::runtimeClass};
const CRuntimeClass CComAlpha::runtimeClass{"CComAlpha", 0, &CreateSerialObject<CComAlpha>,
                                            &CSizedDImg::runtimeClass};

CDImg::CDImg() : image_(dCreateDirectImage()) {}

CDImg::CDImg(int32_t width, int32_t height) : CDImg() {
    if (image_) image_->set_dimension(width, height, nullptr);
}

CDImg::CDImg(const dDirectImage& source) : CDImg() {
    if (image_) *image_ = source;
}

// Starts with an empty image of its own and then copies the pixels, so the two holders do not
// share a buffer.
CDImg::CDImg(const CDImg& other) : CDImg() {
    if (other.image_) CDImg::AssignImage(other);
}

CDImg::~CDImg() = default;

int CDImg::Create(int32_t width, int32_t height) {
    if (!image_) return 0;
    const dSize now = CDImg::GetSize();
    // A matching size returns success without touching the image, so the old pixels stay; callers
    // that need a blank image must call Clear.
    if (now.w == width && now.h == height) return 1;
    return image_->set_dimension(width, height, nullptr) == 0 ? 1 : 0;
}

CDImg& CDImg::AssignImage(const CDImg& other) {
    if (&other == this || !image_ || !other.image_) return *this;
    if (other.has_pixels())
        image_->set_image(other.image_->width(), other.image_->height(), other.image_->buffer(),
                          dCopyBuffer);
    else
        image_->set_dimension(0, 0, nullptr); // no pixels, as the other
    return *this;
}

dSize CDImg::GetSize() const {
    // Tells two states apart: -1, -1 when there is no image object, 0, 0 when it exists but has no
    // pixels.
    if (!image_) return dSize(-1, -1);
    if (!image_->buffer()) return dSize(0, 0);
    return dSize(image_->width(), image_->height());
}

bool CDImg::IsInside(int32_t x, int32_t y) const {
    return has_pixels() && x >= 0 && y >= 0 && x < image_->width() && y < image_->height();
}

void CDImg::SetImage(const dDirectImage* image) {
    if (!image) {
        // Null means start again with a new empty image, which also replaces one that is missing.
        image_.reset(dCreateDirectImage());
        return;
    }
    if (!image_) return;
    if (image->buffer())
        image_->set_dimension(image->width(), image->height(), image->buffer());
    else
        image_->set_dimension(0, 0, nullptr);
}

void CDImg::Clear() {
    if (has_pixels()) std::memset(image_->buffer(), 0, size_t(image_->size()));
}

dDirectImage* CDImg::DetachImage() {
    dDirectImage* out = image_.release();
    // The caller now owns the old image; a new empty one takes its place so that the holder stays
    // usable.
    if (out) image_.reset(dCreateDirectImage());
    return out;
}

// Coordinates outside the image wrap round instead of failing; null comes back only when there are
// no pixels.
uint32_t* CDImg::PixelAt(int32_t x, int32_t y) const {
    if (!has_pixels()) return nullptr;
    return image_->pixels(WrapIndex(y, image_->height())) + WrapIndex(x, image_->width());
}

void CDImg::CopyChannel(const CDImg& source, int channel) {
    if (channel < 0 || channel > 3 || !has_pixels() || !source.has_pixels()) return;
    // The source is tiled by its reported size; reading goes through PixelAt, so a sized
    // holder whose wanted size exceeds its pixels still reads only pixels that exist.
    const dSize tile = source.GetSize();
    if (tile.w <= 0 || tile.h <= 0) return;
    for (int32_t y = 0; y < image_->height(); ++y) {
        auto* row = reinterpret_cast<uint8_t*>(image_->pixels(y));
        for (int32_t x = 0; x < image_->width(); ++x) {
            // Repeats the source across the target: with a source 3 pixels wide, column 4 reads
            // column 1. The channel is the byte's index, 0 to 3, within the 4-byte pixel.
            const auto* from =
                reinterpret_cast<const uint8_t*>(source.PixelAt(x % tile.w, y % tile.h));
            row[x * 4 + channel] = from[channel];
        }
    }
}

CSizedDImg::CSizedDImg(int32_t width, int32_t height) : CDImg(width, height) {
    if (!(width == -1 && height == -1)) wanted_width_ = width, wanted_height_ = height;
    // Without pixels the wanted size goes back to -1, -1, the mark for no size.
    if (!has_pixels()) wanted_width_ = wanted_height_ = -1;
}

CSizedDImg::CSizedDImg(const CSizedDImg& other) : CDImg(other) {
    if (!has_pixels()) wanted_width_ = wanted_height_ = -1;
}

// Only the wanted size is archived, not the pixels; after loading, Update has to create an image
// of that size.
void CSizedDImg::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << wanted_width_ << wanted_height_;
    } else {
        ar >> wanted_width_ >> wanted_height_;
    }
}

int CSizedDImg::Create(int32_t width, int32_t height) {
    SetSize(width, height);
    return Update();
}

int CSizedDImg::Update() {
    const int result = CDImg::Create(wanted_width_, wanted_height_);
    if (result)
        dirty_ = 0;
    else
        wanted_width_ = wanted_height_ = -1;
    return result;
}

// Tests against the wanted size, unlike the base class, so it can accept a point before the pixels
// for it exist.
bool CSizedDImg::IsInside(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < wanted_width_ && y < wanted_height_;
}

void CSizedDImg::SetImage(const dDirectImage* image) {
    CDImg::SetImage(image);
    // The wanted size follows the new image; a null image leaves it as it was.
    if (image && this->image()) {
        wanted_width_ = this->image()->width();
        wanted_height_ = this->image()->height();
    }
}

CSizedDImg& CSizedDImg::Assign(const CSizedDImg& other) {
    if (&other == this) return *this;
    CDImg::AssignImage(other);
    const dSize size = other.GetSize();
    SetSize(size.w, size.h);
    return *this;
}

void CSizedDImg::SetSize(int32_t width, int32_t height) {
    // The pair -1, -1 is ignored, while a real change only sets the dirty mark and leaves the
    // pixels to Update.
    if (width == -1 && height == -1) return;
    if (width == wanted_width_ && height == wanted_height_) return;
    wanted_width_ = width;
    wanted_height_ = height;
    dirty_ = 1;
}

CComAlpha::CComAlpha(int32_t width, int32_t height, uint8_t alpha)
    : CSizedDImg(width, height), alpha_(alpha) {
    FillAlpha();
}

CComAlpha::CComAlpha(const CComAlpha& other) : CSizedDImg(other), alpha_(other.alpha_) {
    FillAlpha();
}

void CComAlpha::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << uint32_t(0);
    } else {
        uint32_t word;
        ar >> word;
        alpha_ = uint8_t(word >> 24);
    }
}

int CComAlpha::Update() {
    const int result = CSizedDImg::Update();
    // Refills even when the size did not change, so alpha bytes altered by InvertAlpha return to
    // alpha_, which that method leaves alone.
    if (result) FillAlpha();
    return result;
}

template <class Op> void CComAlpha::for_each_alpha(Op op) {
    if (!has_pixels()) return;
    // The wanted size may differ from the pixels' until the next Update: wrap over the
    // pixels that exist, as PixelAt does.
    const dSize wanted = GetSize();
    const int32_t width = image()->width(), height = image()->height();
    for (int32_t y = 0; y < wanted.h; ++y) {
        auto* row = reinterpret_cast<uint8_t*>(image()->pixels(WrapIndex(y, height)));
        // The comparison spares the division for columns that exist; byte 3 of each pixel is its
        // alpha.
        for (int32_t x = 0; x < wanted.w; ++x)
            op(row[(x < width ? x : x % width) * 4 + 3]);
    }
}

void CComAlpha::FillAlpha() {
    const uint8_t alpha = alpha_;
    for_each_alpha([alpha](uint8_t& a) { a = alpha; });
}

void CComAlpha::InvertAlpha() {
    // Flipping all bits equals 255 minus the value, so 200 becomes 55.
    for_each_alpha([](uint8_t& a) { a = uint8_t(~a); });
}

// Wraps coordinates as PixelAt does and passes on its null when there are no pixels.
uint8_t* CComAlpha::AlphaAt(int32_t x, int32_t y) const {
    uint32_t* pixel = PixelAt(x, y);
    return pixel ? reinterpret_cast<uint8_t*>(pixel) + 3 : nullptr;
}
