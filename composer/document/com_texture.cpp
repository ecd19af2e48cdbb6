/*
 * Fills images from the colours GetPixel yields: Render has Update bring the pixels to the wanted
 * size, then FillImage and FillRect ask for each position in turn. Setters raise the changed mark
 * and a successful Render clears it. The preview is rendered on a second object, so the texture's
 * own size and pixels stay as they are. Settings also travel as five named page entries, which are
 * read back through the setters.
 */
#include "composer/document/com_texture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "composer/document/property_values.h"
#include "platform/documents/archive.h"

using platform::CArchive;
using platform::CArchiveException;
using platform::CreateSerialObject;
using platform::CRuntimeClass;

const CRuntimeClass CComTexture::runtimeClass{"CComTexture", 0, &CreateSerialObject<CComTexture>,
                                              &CSizedDImg::runtimeClass};

namespace {

// Reading and writing share these keys and reading needs all five, so a renamed key makes pages
// already written fail with -3.
constexpr const char* kColor1Key = "texture color1";
constexpr const char* kColor2Key = "texture color2";
constexpr const char* kAngleKey = "texture angle";
constexpr const char* kTextureLevelKey = "texture level";
constexpr const char* kTexturePathKey = "texture pathname";

/// The largest wanted side an archive may give: the canvas coordinate range.
constexpr int32_t kMaxStoredSide = 32767;

} // namespace

CComTexture::~CComTexture() = default;

void CComTexture::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CSizedDImg::Serialize(ar);
        ar.WriteString(path_);
        return;
    }
    CSizedDImg::Serialize(ar);
    // The owner renders at the size it wants; a stored size only has to be a sane one.
    const dSize wanted = GetSize();
    if (wanted.w < -1 || wanted.h < -1 || wanted.w > kMaxStoredSide || wanted.h > kMaxStoredSide)
        throw CArchiveException(CArchiveException::genericException);
    // Read straight into the field: SetPathName would mark a change and, in an image texture, drop
    // the picture.
    path_ = ar.ReadString();
}

// The wanted size and the tile are not copied; RenderTile sets the size of its copy itself.
CComTexture& CComTexture::CopyFrom(const CComTexture& other) {
    SetPathName(other.GetPathName());
    return *this;
}

bool CComTexture::IsEqual(const CComTexture& other) const {
    return std::strcmp(GetRuntimeClass()->m_lpszClassName,
                       other.GetRuntimeClass()->m_lpszClassName) == 0 &&
           path_ == other.path_;
}

void CComTexture::SetPathName(const std::string& path) {
    if (path == path_) return;
    path_ = path;
    MarkChanged();
}

uint32_t& CComTexture::GetPixel(uint32_t& out, int32_t, int32_t) const {
    out = 0;
    return out;
}

void CComTexture::ReplaceTile(dDirectImage* tile) {
    tile_.reset(tile);
}

// Drops the old tile first, so any failure leaves none. The copy comes from the runtime class to
// be of the same kind, and its image is detached before the copy is destroyed. Setters do not
// refresh a tile; a later change shows only after another call.
void CComTexture::RenderTile() {
    ReplaceTile(nullptr);
    std::unique_ptr<platform::CObject> made(GetRuntimeClass()->CreateObject());
    auto* copy = dynamic_cast<CComTexture*>(made.get());
    if (!copy) return;
    copy->CopyFrom(*this);
    copy->SetSize(kTextureTileSize, kTextureTileSize);
    if (copy->Render(true) && copy->has_pixels()) ReplaceTile(copy->DetachImage());
}

// Giving the tile away leaves none behind, so the next call renders a new one.
dDirectImage* CComTexture::DetachTile() {
    if (!tile_) RenderTile();
    return tile_.release();
}

// Clips in texture coordinates, so GetPixel still sees true positions. For a rect from 10 to 30,
// x0 = -5 and a destination 8 wide, x runs from 15 to 22 and lands in columns 0 to 7.
void CComTexture::FillRect(dDirectImage* dst, int32_t x0, int32_t y0, const RECT& rect,
                           bool opaque) const {
    if (!dst || !dst->buffer()) return;
    // Only the part of the rectangle that lands inside the destination is computed.
    const int32_t left = std::max(rect.left, rect.left - x0);
    const int32_t top = std::max(rect.top, rect.top - y0);
    const int32_t right = std::min(rect.right, rect.left - x0 + dst->width());
    const int32_t bottom = std::min(rect.bottom, rect.top - y0 + dst->height());
    for (int32_t y = top; y < bottom; ++y) {
        uint32_t* row = dst->pixels(y0 + y - rect.top);
        for (int32_t x = left; x < right; ++x) {
            uint32_t& target = row[x0 + x - rect.left];
            // Starts from the present pixel, so a GetPixel that writes nothing leaves the colour
            // there unchanged.
            uint32_t colour = target;
            GetPixel(colour, x, y);
            target = (colour & 0x00FFFFFFu) | (opaque ? 0xFF000000u : (target & 0xFF000000u));
        }
    }
}

void CComTexture::FillImage(bool opaque) {
    const dSize size = GetSize();
    FillRect(image(), 0, 0, RECT{0, 0, size.w, size.h}, opaque);
}

int CComTexture::Render(bool opaque) {
    // Taken before Update, which may replace the pixels; comparing afterwards is how new,
    // uncleared ones are noticed.
    const dSize had = CDImg::GetSize();
    const int updated = Update();
    if (updated) {
        // New pixels come uncleared; a picture texture without picture writes none of them
        // and a fill that keeps the alpha writes no alpha, so they start transparent black.
        const dSize now = CDImg::GetSize();
        if (now.w != had.w || now.h != had.h) Clear();
        FillImage(opaque);
        changed_ = 0;
    }
    return updated;
}

int CComTexture::Render(int32_t width, int32_t height, bool opaque) {
    SetSize(width, height);
    return Render(opaque);
}

int CComTexture::ReadProperties(const vPngProp& properties) {
    const std::optional<int32_t> color1 = ReadPropertyInt32(properties, kColor1Key);
    const std::optional<int32_t> color2 = ReadPropertyInt32(properties, kColor2Key);
    const std::optional<int32_t> angle = ReadPropertyInt32(properties, kAngleKey);
    const std::optional<int32_t> level = ReadPropertyInt32(properties, kTextureLevelKey);
    const std::optional<std::string> path = ReadPropertyString(properties, kTexturePathKey);
    // All entries are read before the first setter runs, so a missing one leaves the texture
    // untouched.
    if (!color1 || !color2 || !angle || !level || !path) return -3;
    // The path comes last, and in an image texture a new path drops the picture, so the picture
    // has to be supplied after this call.
    SetColor1(static_cast<uint32_t>(*color1));
    SetColor2(static_cast<uint32_t>(*color2));
    SetAngle(*angle);
    SetLevel(*level);
    // The stored path starts with one marker byte.
    SetPathName(path->empty() ? std::string() : path->substr(1));
    return 1;
}

// Stops at the first entry that cannot be added; earlier ones stay in the properties. The at sign
// is the marker byte ReadProperties strips, so an empty path is stored as one character.
int CComTexture::WriteProperties(vPngProp& properties) const {
    const bool written =
        WritePropertyInt32(properties, kColor1Key, static_cast<int32_t>(GetColor1())) &&
        WritePropertyInt32(properties, kColor2Key, static_cast<int32_t>(GetColor2())) &&
        WritePropertyInt32(properties, kAngleKey, GetAngle()) &&
        WritePropertyInt32(properties, kTextureLevelKey, GetLevel()) &&
        WritePropertyString(properties, kTexturePathKey, "@" + path_);
    return written ? 1 : -3;
}
