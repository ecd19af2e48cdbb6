/*
 * Draws outlines from the alpha channel of filled text, where alpha is the coverage of the
 * letters. Apply wraps the source image as a mask, creates an output of the same size and hands
 * both to the virtual Render; the ring-based kinds build on RenderRing, which gets its
 * neighbourhood maxima from max_alpha. Progress goes through the shared stage_, whose Begin and
 * End calls come in pairs that do not nest. Parameters travel separately, through archives,
 * document properties or CopyFrom, and a derived kind handles its base's fields before its own.
 */
#include "composer/document/com_logo_outline.h"

#include <algorithm>
#include <vector>

#include "compose/j_composite_image.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/image_holders.h"
#include "composer/document/property_values.h"
#include "platform/documents/archive.h"

using platform::CArchive;
using platform::CreateSerialObject;
using platform::CRuntimeClass;

const CRuntimeClass CComLogoOutline::runtimeClass{
    "CComLogoOutline", 0, &CreateSerialObject<CComLogoOutline>, &platform::CObject::runtimeClass};
const CRuntimeClass CComLogoOutlineInvert::runtimeClass{"CComLogoOutlineInvert", 0,
                                                        &CreateSerialObject<CComLogoOutlineInvert>,
                                                        &CComLogoOutline::runtimeClass};
const CRuntimeClass CComLogoOutlineEnclose::runtimeClass{
    "CComLogoOutlineEnclose", 0, &CreateSerialObject<CComLogoOutlineEnclose>,
    &CComLogoOutline::runtimeClass};
const CRuntimeClass CComLogoOutlineHollow::runtimeClass{"CComLogoOutlineHollow", 0,
                                                        &CreateSerialObject<CComLogoOutlineHollow>,
                                                        &CComLogoOutline::runtimeClass};
const CRuntimeClass CComLogoOutlineNormal::runtimeClass{"CComLogoOutlineNormal", 0,
                                                        &CreateSerialObject<CComLogoOutlineNormal>,
                                                        &CComLogoOutlineHollow::runtimeClass};

namespace {

// ReadProperties fails when one of these three keys is absent, so renaming a key makes it refuse
// pages written under the old name.
constexpr const char* kThickKey = "logo outline thick";
constexpr const char* kOutlineColorKey = "logo outline color";
constexpr const char* kOutlineAlphaKey = "logo outline alpha";

uint8_t outline_alpha_of(uint32_t pixel) {
    return uint8_t(pixel >> 24);
}
// Leaves the colour bits alone. The alpha must already be within 0..255: 256 would be shifted out
// of the word and store 0.
void outline_set_alpha(uint32_t& pixel, uint32_t alpha) {
    pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
}

/// For every pixel, the largest alpha of the square of half-width r around it, positions
/// inside the image only: a row pass, then a column pass over the row maxima.
std::vector<uint8_t> max_alpha(const dDirectImage& image, int32_t r) {
    // Two passes read about 2 * (2r + 1) values a pixel instead of (2r + 1) squared: for r = 5, 22
    // instead of 121.
    const int32_t w = image.width(), h = image.height();
    std::vector<uint8_t> rows(size_t(w) * size_t(h)), out(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* src = image.pixels(y);
        uint8_t* dst = rows.data() + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; ++x) {
            uint8_t m = 0;
            // The window is cut at the image edges: with w = 10 and r = 2, x = 0 reads columns
            // 0..2 and x = 9 reads 7..9.
            for (int32_t xx = std::max(0, x - r); xx <= std::min(w - 1, x + r); ++xx)
                m = std::max(m, outline_alpha_of(src[xx]));
            dst[x] = m;
        }
    }
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* dst = out.data() + size_t(y) * size_t(w);
        for (int32_t yy = std::max(0, y - r); yy <= std::min(h - 1, y + r); ++yy) {
            const uint8_t* src = rows.data() + size_t(yy) * size_t(w);
            for (int32_t x = 0; x < w; ++x)
                dst[x] = std::max(dst[x], src[x]);
        }
    }
    return out;
}

// The pixel tests come first because the sizes are read through image(); two images without pixels
// do not count as the same size.
bool same_size(const CDImg& a, const CDImg& b) {
    return a.has_pixels() && b.has_pixels() && a.image()->width() == b.image()->width() &&
           a.image()->height() == b.image()->height();
}

} // namespace

void CComLogoOutline::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << thickness_;
        return;
    }
    // A loaded thickness is held to what the setter allows: it widens the logo's pad and
    // the neighbourhood every pixel of the ring reads.
    int32_t thickness = 1;
    ar >> thickness;
    SetThickness(thickness);
}

CComLogoOutline& CComLogoOutline::CopyFrom(const CComLogoOutline& other) {
    if (&other != this) thickness_ = other.thickness_;
    return *this;
}

bool CComLogoOutline::IsEqual(const CComLogoOutline& other) const {
    // GetRuntimeClass is virtual, so the names are those of the actual objects: a hollow and a
    // normal outline of equal thickness differ.
    return std::string_view(GetRuntimeClass()->m_lpszClassName) ==
               other.GetRuntimeClass()->m_lpszClassName &&
           GetThickness() == other.GetThickness();
}

int32_t CComLogoOutline::ClampThickness(int32_t thickness) {
    return std::clamp(thickness, 1, 5);
}

bool CComLogoOutline::Render(const CComAlpha& mask, CComAlpha& output, int32_t weight) {
    return RenderRing(mask, output, thickness_, weight);
}

bool CComLogoOutline::RenderRing(const CComAlpha& mask, CComAlpha& output, int32_t thickness,
                                 int32_t weight) {
    // The output must already exist at the mask's size. Returning before Begin leaves no stage
    // open.
    if (!same_size(mask, output)) return false;
    stage_.Begin(weight);
    const dDirectImage& in = *mask.image();
    const int32_t w = in.width(), h = in.height();
    const std::vector<uint8_t> near = max_alpha(in, thickness);
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* src = in.pixels(y);
        uint32_t* dst = output.image()->pixels(y);
        const uint8_t* m = near.data() + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t c = outline_alpha_of(src[x]);
            // Covered pixels get the complement, so soft letter edges blend into the ring: c = 255
            // gives 0, c = 100 gives 155. Uncovered ones are opaque if a letter pixel lies within
            // `thickness`, else clear. The colour bits are not touched.
            const uint32_t a = c != 0 ? 255u - c : (m[x] ? 255u : 0u);
            outline_set_alpha(dst[x], a);
        }
        ReportRows(y, h);
    }
    stage_.End();
    return true;
}

dDirectImage* CComLogoOutline::Apply(const dDirectImage* image) {
    if (!image) return nullptr;
    stage_.Start();
    CComAlpha mask;
    mask.SetImage(image);
    const dSize size = mask.GetSize();
    CComAlpha output;
    dDirectImage* result = nullptr;
    if (size.w > 0 && size.h > 0 && output.Create(size.w, size.h) && output.has_pixels() &&
        Render(mask, output, 100))
        result = output.DetachImage();
    // Detaches the caller's image before the mask goes out of scope, after success and failure
    // alike.
    mask.SetImage(nullptr);
    stage_.Finish();
    return result;
}

int CComLogoOutline::ReadProperties(const vPngProp& properties) {
    const auto thick = ReadPropertyInt32(properties, kThickKey);
    const auto colour = ReadPropertyInt32(properties, kOutlineColorKey);
    const auto alpha = ReadPropertyInt32(properties, kOutlineAlphaKey);
    if (!thick || !colour || !alpha) return -3;
    // The values are set only once all three have been read. SetColor and SetAlpha are virtual and
    // do nothing for kinds without that parameter.
    SetThickness(*thick);
    SetColor(uint32_t(*colour));
    // The cast turns negatives into large values, so one comparison covers both sides: -1 becomes
    // 4294967295 and gives 255, as does 300.
    SetAlpha(uint32_t(*alpha) > 255u ? 255 : uint8_t(*alpha));
    return 1;
}

int CComLogoOutline::WriteProperties(vPngProp& properties) const {
    // Kinds without a colour or alpha write the base getters' 0 and 255. The chain stops at the
    // first failure, and entries already written are not taken back here.
    if (!WritePropertyInt32(properties, kThickKey, GetThickness()) ||
        !WritePropertyInt32(properties, kOutlineColorKey, int32_t(GetColor())) ||
        !WritePropertyInt32(properties, kOutlineAlphaKey, GetAlpha()))
        return -3;
    return 1;
}

// Works on the whole mask without a ring, so the thickness has no effect. An alpha of 200 becomes
// 55, while the colour bits stay those of the mask.
bool CComLogoOutlineInvert::Render(const CComAlpha& mask, CComAlpha& output, int32_t weight) {
    stage_.Begin(weight);
    output.AssignImage(mask);
    const bool ok = output.has_pixels();
    if (ok) {
        const dDirectImage& out = *output.image();
        for (int32_t y = 0; y < out.height(); ++y) {
            uint32_t* row = out.pixels(y);
            for (int32_t x = 0; x < out.width(); ++x)
                outline_set_alpha(row[x], 255u - outline_alpha_of(row[x]));
        }
    }
    stage_.End();
    return ok;
}

bool CComLogoOutlineEnclose::Render(const CComAlpha& mask, CComAlpha& output, int32_t weight) {
    // The weight is shared by two stages, the ring and the band: 100 gives 50 each.
    const int32_t a = std::max(weight / 2, 1);
    if (!mask.has_pixels()) return false;
    const int32_t w = mask.image()->width(), h = mask.image()->height();
    CComAlpha ring;
    if (!ring.Create(w, h) || !RenderRing(mask, ring, GetThickness(), a)) return false;
    output.AssignImage(mask);
    if (!output.has_pixels()) return false;
    stage_.Begin(a);
    const dDirectImage& gap = *ring.image();
    // Reaches 2 pixels beyond the ring. With thickness 2 and a straight letter edge ending at
    // column 10, the ring covers 11..12, which becomes the gap, and the visible band 13..14.
    const std::vector<uint8_t> band = max_alpha(gap, 2);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = output.image()->pixels(y);
        const uint32_t* ring_row = gap.pixels(y);
        for (int32_t x = 0; x < w; ++x) {
            // The letters are tested first because the ring is also non-zero on their soft edges;
            // the ring test alone would cut those edges away.
            if (outline_alpha_of(row[x]) != 0) continue;
            if (outline_alpha_of(ring_row[x]) != 0) {
                outline_set_alpha(row[x], 0);
                continue;
            }
            // Ring pixels outside the letters are 255, so a pixel within 2 of them turns opaque,
            // and one farther off gets m = 0 and stays clear.
            const uint8_t m = band[size_t(y) * size_t(w) + size_t(x)];
            outline_set_alpha(row[x], m > 128 ? 255u : m > 96 ? 128u : m);
        }
        ReportRows(y, h);
    }
    stage_.End();
    return true;
}

void CComLogoOutlineHollow::Serialize(CArchive& ar) {
    // The base part goes first in both directions, since loading must read the values in the order
    // they were stored.
    CComLogoOutline::Serialize(ar);
    if (ar.IsStoring())
        ar << colour_;
    else
        ar >> colour_;
}

CComLogoOutline& CComLogoOutlineHollow::CopyFrom(const CComLogoOutline& other) {
    CComLogoOutline::CopyFrom(other);
    // Read through the virtual getter, so copying from a kind without a colour sets 0.
    if (&other != this) colour_ = other.GetColor();
    return *this;
}

bool CComLogoOutlineHollow::IsEqual(const CComLogoOutline& other) const {
    return CComLogoOutline::IsEqual(other) && colour_ == other.GetColor();
}

bool CComLogoOutlineHollow::Render(const CComAlpha& mask, CComAlpha& output, int32_t weight) {
    if (!RenderRing(mask, output, GetThickness(), weight)) return false;
    // RenderRing writes alpha only, so the colour is laid under every pixel, clear ones included.
    // The OR below keeps alpha intact only while the top byte of `colour` is zero.
    const uint32_t colour = SwapRedBlue(colour_);
    const dDirectImage& out = *output.image();
    for (int32_t y = 0; y < out.height(); ++y) {
        uint32_t* row = out.pixels(y);
        for (int32_t x = 0; x < out.width(); ++x)
            row[x] = (row[x] & 0xFF000000u) | colour;
    }
    return true;
}

void CComLogoOutlineNormal::Serialize(CArchive& ar) {
    CComLogoOutlineHollow::Serialize(ar);
    if (ar.IsStoring())
        ar << alpha_;
    else
        ar >> alpha_;
}

CComLogoOutline& CComLogoOutlineNormal::CopyFrom(const CComLogoOutline& other) {
    CComLogoOutlineHollow::CopyFrom(other);
    if (&other != this) alpha_ = other.GetAlpha();
    return *this;
}

bool CComLogoOutlineNormal::IsEqual(const CComLogoOutline& other) const {
    return CComLogoOutlineHollow::IsEqual(other) && alpha_ == other.GetAlpha();
}

bool CComLogoOutlineNormal::Render(const CComAlpha& mask, CComAlpha& output, int32_t weight) {
    // The stages take 2, 5, 2 and 1 tenths of the weight: 100 is split into 20, 50, 20 and 10.
    const int32_t a = std::max(weight / 10, 1);
    if (!mask.has_pixels()) return false;
    const int32_t w = mask.image()->width(), h = mask.image()->height();
    stage_.Begin(2 * a);
    CComAlpha band;
    const bool made = band.Create(w, h) && band.has_pixels();
    stage_.End();
    // The first stage is closed before this call because the hollow render opens its own. It draws
    // the coloured ring into `band`, leaving `output` for the letters.
    if (!made || !CComLogoOutlineHollow::Render(mask, band, 5 * a)) return false;
    stage_.Begin(2 * a);
    output.AssignImage(mask);
    if (!output.has_pixels()) {
        stage_.End();
        return false;
    }
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = output.image()->pixels(y);
        // Covered pixels all take the same alpha: with alpha_ = 200, coverage 40 and 255 both
        // become 200. The soft edge comes from the band, whose alpha at coverage 40 is 215.
        for (int32_t x = 0; x < w; ++x)
            if (outline_alpha_of(row[x]) != 0) outline_set_alpha(row[x], alpha_);
    }
    stage_.End();
    stage_.Begin(a);
    // The band goes on last, so that it covers the flattened letter edges.
    const int rc = dJCompositeImage(output.image(), output.image(), 0, 0, w, h, band.image(),
                                    band.image(), 0, 0, 255, dJNormal, dJCopyOnTransparent);
    stage_.End();
    return rc == 0;
}
