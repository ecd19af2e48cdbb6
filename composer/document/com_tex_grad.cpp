/*
 * Computes gradient colours one position at a time: GetPixel asks the virtual GetRatio for a ratio
 * and passes it to the virtual Mix, so a kind can replace its geometry or its colouring alone. The
 * ratios depend on the wanted size, so a resized texture shows the same shape stretched to the new
 * extent. Copying and loading go through the virtual setters, which lets a kind limit a value or
 * derive further state from it. One stored layout serves the whole family, with the rendered tile
 * ahead of the base part.
 */
#include "composer/document/com_tex_grad.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "composer/document/com_tex_color.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "core/pixels/color_space.h"
#include "platform/documents/archive.h"

using platform::CArchive;
using platform::CArchiveException;
using platform::CreateSerialObject;
using platform::CRuntimeClass;

// Each kind needs its own record and GetRuntimeClass override: IsEqual compares the class name,
// and RenderTile creates its working copy through the record. A kind without them would be
// previewed as its base class.
const CRuntimeClass CComTexGrad::runtimeClass{"CComTexGrad", 0, &CreateSerialObject<CComTexGrad>,
                                              &CComTexture::runtimeClass};
const CRuntimeClass CComTexGradLinear::runtimeClass{
    "CComTexGradLinear", 0, &CreateSerialObject<CComTexGradLinear>, &CComTexGrad::runtimeClass};
const CRuntimeClass CComTexSpectrumLinear::runtimeClass{"CComTexSpectrumLinear", 0,
                                                        &CreateSerialObject<CComTexSpectrumLinear>,
                                                        &CComTexGradLinear::runtimeClass};
const CRuntimeClass CComTexGradRadiate::runtimeClass{
    "CComTexGradRadiate", 0, &CreateSerialObject<CComTexGradRadiate>, &CComTexGrad::runtimeClass};
const CRuntimeClass CComTexGradWave::runtimeClass{
    "CComTexGradWave", 0, &CreateSerialObject<CComTexGradWave>, &CComTexGrad::runtimeClass};
const CRuntimeClass CComTexGradCircle::runtimeClass{
    "CComTexGradCircle", 0, &CreateSerialObject<CComTexGradCircle>, &CComTexGrad::runtimeClass};
const CRuntimeClass CComTexGradSquare::runtimeClass{
    "CComTexGradSquare", 0, &CreateSerialObject<CComTexGradSquare>, &CComTexGrad::runtimeClass};

namespace {

constexpr size_t kTileBytes = size_t(kTextureTileSize) * kTextureTileSize * 4;

/// A mixed channel value truncated toward zero and held to a byte (ratios are not clamped,
/// and a degenerate geometry may give no number at all).
uint32_t channel(double v) {
    // The negated test also catches NaN, for which every comparison is false; converting NaN to an
    // integer would be undefined. Fractions are cut off, so 127.5 gives 127.
    if (!(v > 0.0)) return 0;
    return v >= 255.0 ? 255u : static_cast<uint32_t>(v);
}

/// The wanted size as the ratio functions see it: an empty texture counts as 1 wide.
dSize ratio_size(const CComTexture& texture) {
    dSize size = texture.GetSize();
    if (size.w == 0 && size.h == 0) size.w = 1;
    return size;
}

/// Distance of (x, y) from the centre (cx, cy), and the half-diagonal; the sums of squares
/// are taken in integers.
double distance(int64_t x, int64_t y, int64_t cx, int64_t cy) {
    return std::sqrt(static_cast<double>((x - cx) * (x - cx) + (y - cy) * (y - cy)));
}

} // namespace

void CComTexGrad::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        RenderTile();
        const dDirectImage* tile = GetTile();
        if (tile && tile->width() == kTextureTileSize && tile->height() == kTextureTileSize) {
            ar.Write(tile->buffer(), kTileBytes);
        } else {
            // Without a usable tile, zeros take its place. The tile block thus stays 64 x 64 x 4 =
            // 16384 bytes, and the fields behind it stay where loading expects them.
            const std::vector<uint8_t> blank(kTileBytes, 0);
            ar.Write(blank.data(), blank.size());
        }
        CComTexture::Serialize(ar);
        // The virtual getters give 0 for an angle or level the kind lacks, and on loading its
        // empty setter ignores that value, so the layout is the same for each kind.
        ar << static_cast<int32_t>(GetColor1()) << static_cast<int32_t>(GetColor2()) << GetAngle()
           << GetLevel();
        return;
    }
    ar.EnsureAvailable(kTileBytes);
    dDirectImagePtr tile(dCreateDirectImage());
    if (!tile || tile->set_dimension(kTextureTileSize, kTextureTileSize, nullptr) != 0)
        throw CArchiveException(CArchiveException::genericException);
    ar.Read(tile->buffer(), kTileBytes);
    // The smart pointer owns the image up to here, so an exception from Read still destroys it.
    ReplaceTile(tile.release());
    CComTexture::Serialize(ar);
    int32_t color1 = 0, color2 = 0, angle = 0, level = 0;
    ar >> color1 >> color2 >> angle >> level;
    // The setters are needed here: the spectrum kind derives hue, lightness and saturation in
    // SetColor1, and the wave kind limits its level in SetLevel. Writing the fields directly would
    // leave such state out of step.
    SetColor1(static_cast<uint32_t>(color1));
    SetColor2(static_cast<uint32_t>(color2));
    SetAngle(angle);
    SetLevel(level);
}

CComTexture& CComTexGrad::CopyFrom(const CComTexture& other) {
    CComTexture::CopyFrom(other);
    SetColor1(other.GetColor1());
    SetColor2(other.GetColor2());
    return *this;
}

bool CComTexGrad::IsEqual(const CComTexture& other) const {
    return CComTexture::IsEqual(other) && color1_ == other.GetColor1() &&
           color2_ == other.GetColor2();
}

void CComTexGrad::SetColor1(uint32_t colour) {
    if (colour == color1_) return;
    color1_ = colour;
    MarkChanged();
}

void CComTexGrad::SetColor2(uint32_t colour) {
    if (colour == color2_) return;
    color2_ = colour;
    MarkChanged();
}

uint32_t& CComTexGrad::GetPixel(uint32_t& out, int32_t x, int32_t y) const {
    return Mix(out, SwapRedBlue(color1_), SwapRedBlue(color2_), GetRatio(x, y));
}

// Mixes blue, green and red in turn, at shifts 0, 8 and 16. With c1 0x00FF0000, c2 0x00FFFFFF and
// t 0.25, red stays 255 while green and blue become 0.75 x 255 = 191.25, cut to 191, giving
// 0x00FFBFBF.
uint32_t& CComTexGrad::Mix(uint32_t& out, uint32_t c1, uint32_t c2, double t) const {
    out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = (c1 >> shift) & 0xFF;
        const double b = (c2 >> shift) & 0xFF;
        out |= channel(t * a + (1.0 - t) * b) << shift;
    }
    return out;
}

CComTexture& CComTexGradLinear::CopyFrom(const CComTexture& other) {
    CComTexGrad::CopyFrom(other);
    SetAngle(other.GetAngle());
    return *this;
}

// The base comparison comes first and demands the same class name, so a kind without an angle,
// whose getter gives 0, cannot match a linear gradient at angle 0.
bool CComTexGradLinear::IsEqual(const CComTexture& other) const {
    return CComTexGrad::IsEqual(other) && angle_ == other.GetAngle();
}

void CComTexGradLinear::SetAngle(int32_t angle) {
    if (angle == angle_) return;
    angle_ = angle;
    MarkChanged();
}

// Projects the offset from the centre onto the gradient direction and scales it by k, the
// projection of the half sides. For 64 x 64 at angle 0, k is 32: x = 0 gives p = -32 and ratio 1,
// x = 32 gives 0.5, and x = 63 gives 1 - 63/64, just above 0.
double CComTexGradLinear::GetRatio(int32_t x, int32_t y) const {
    dSize size = GetSize();
    if (size.w <= 0 && size.h <= 0) size.w = 1;
    // Half sides are at least 1, so a texture one pixel wide or high still has an extent to divide
    // by.
    const int64_t cx = std::max(size.w / 2, 1);
    const int64_t cy = std::max(size.h / 2, 1);
    if (x == cx && y == cy) return 0.5;
    // Fold the angle into the first quadrant, turning the offsets with it.
    const int64_t theta = angle_;
    // For 0..359 the folded angle lies in 0..90, which keeps sine and cosine from cancelling in k.
    // An angle of 135 becomes 45 with dx mirrored, which leaves the projection itself unchanged.
    int64_t a, dx, dy;
    if (theta >= 0 && theta < 90)
        a = theta, dx = x - cx, dy = y - cy;
    else if (theta >= 90 && theta < 180)
        a = 180 - theta, dx = cx - x, dy = y - cy;
    else if (theta >= 180 && theta < 270)
        a = theta - 180, dx = cx - x, dy = cy - y;
    else
        a = 360 - theta, dx = x - cx, dy = cy - y;
    const double radians = static_cast<double>(a) * std::numbers::pi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double k = std::fabs(static_cast<double>(cx) * c + static_cast<double>(cy) * s);
    // Angles outside 0..359 can fold to a direction across which the texture has no
    // extent; the middle colour is as good as any there.
    if (k < 1e-9) return 0.5;
    const double p = static_cast<double>(dx) * c + static_cast<double>(dy) * s;
    return 1.0 - (p + k) / (2.0 * k);
}

void CComTexSpectrumLinear::SetColor1(uint32_t colour) {
    CComTexGradLinear::SetColor1(colour);
    double h = 0, l = 0, s = 0;
    if (dTransformHLS((colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                      ((colour >> 16) & 0xFF) / 255.0, &h, &l, &s) != 0)
        return;
    // The undefined hue is stored unclamped because Mix tests for exactly that value.
    hue_ = h == dUndefinedHue ? h : std::clamp(h, 0.0, 1.0);
    lightness_ = std::clamp(l, 0.0, 1.0);
    saturation_ = std::clamp(s, 0.0, 1.0);
}

// Turns the hue back by t, adding 1 when it falls below 0: hue 0.1 at t 0.4 gives -0.3, then 0.7.
// One addition is enough for ratios up to 1. A grey has no hue to turn, so t has no effect and the
// texture is a single colour.
uint32_t& CComTexSpectrumLinear::Mix(uint32_t& out, uint32_t, uint32_t, double t) const {
    double hue = hue_;
    if (hue_ != dUndefinedHue) {
        hue = hue_ - t;
        if (hue < 0) hue += 1.0;
    }
    double r = 0, g = 0, b = 0;
    out = 0;
    if (dHLSTransform(hue, lightness_, saturation_, &r, &g, &b) != 0) return out;
    out = (channel(r * 255.0) << 16) | (channel(g * 255.0) << 8) | channel(b * 255.0);
    return out;
}

// The ratio falls evenly from 1 at the centre to 0 at the corner (0, 0). In a 64 x 64 texture the
// radius is about 45.25, so the middle of the left edge, 32 away, gets about 0.29.
double CComTexGradRadiate::GetRatio(int32_t x, int32_t y) const {
    const dSize size = ratio_size(*this);
    const int64_t cx = size.w / 2;
    const int64_t cy = size.h / 2;
    // A texture under 2 x 2 pixels has no radius: colour 1 throughout.
    const double radius = distance(0, 0, cx, cy);
    if (radius == 0.0) return 1.0;
    return 1.0 - distance(x, y, cx, cy) / radius;
}

CComTexture& CComTexGradWave::CopyFrom(const CComTexture& other) {
    CComTexGrad::CopyFrom(other);
    SetLevel(other.GetLevel());
    return *this;
}

bool CComTexGradWave::IsEqual(const CComTexture& other) const {
    return CComTexGrad::IsEqual(other) && level_ == other.GetLevel();
}

// The cosine runs through level_ full periods over the half-diagonal and is shifted into 0..1. At
// level 5 the ratio is 1 at the centre and at each fifth of the radius, and 0 halfway between.
double CComTexGradWave::GetRatio(int32_t x, int32_t y) const {
    const dSize size = ratio_size(*this);
    const int64_t cx = size.w / 2;
    const int64_t cy = size.h / 2;
    const double radius = distance(0, 0, cx, cy);
    if (radius == 0.0) return 1.0;
    const double d = distance(x, y, cx, cy);
    return (std::cos(d * 2.0 * level_ * std::numbers::pi / radius) + 1.0) * 0.5;
}

// The absolute angle mirrors the upper half onto the lower. Directly right of the centre the ratio
// is 0, directly above or below 0.5, directly left 1; the centre itself gives angle 0 and so
// colour 2.
double CComTexGradCircle::GetRatio(int32_t x, int32_t y) const {
    const dSize size = ratio_size(*this);
    return std::fabs(std::atan2(static_cast<double>(y - size.h / 2),
                                static_cast<double>(x - size.w / 2))) /
           std::numbers::pi;
}

// Takes gx and gy as distances to the nearer vertical and horizontal edge, and lets the relatively
// closer edge decide the ring. At (10, 32) in 64 x 64, gx is 10 and gy 32, so the ratio is 10/32.
// Odd sides can exceed 1: the centre of 5 x 5 gives 1.5, which Mix limits per byte.
double CComTexGradSquare::GetRatio(int32_t x, int32_t y) const {
    const dSize size = ratio_size(*this);
    const int32_t cx = size.w / 2;
    const int32_t cy = size.h / 2;
    if (cx == 0 || cy == 0) return 1.0; // no inner rectangle to ring
    const int32_t gx = x < cx ? x : size.w - x;
    const int32_t gy = y < cy ? y : size.h - y;
    if (gy < static_cast<double>(size.h) / size.w * gx)
        return 1.0 - static_cast<double>(cy - gy) / cy;
    return 1.0 - static_cast<double>(cx - gx) / cx;
}
