/*
 * Moves one texture in and out of a document page or an archive. Writing builds a temporary
 * `CComDib` around the texture's tile, lets the base class write image, corners and alpha, then
 * adds the type key and the texture's own keys. Reading runs in the same order, and the type
 * string picks the texture class to create.
 */
#include "composer/document/com_dib_tex.h"

#include <optional>
#include <string>

#include "composer/document/property_values.h"
#include "composer/document/texture_types.h"
#include "core/model/image_exports.h"
#include "platform/documents/archive.h"

using platform::CArchive;
using platform::CreateSerialObject;
using platform::CRuntimeClass;

const CRuntimeClass CComDibTex::runtimeClass{"CComDibTex", 0, &CreateSerialObject<CComDibTex>,
                                             &CComDib::runtimeClass};

namespace {

constexpr const char* kTypeKey = "texture object type";

} // namespace

CComDibTex::CComDibTex() = default;
CComDibTex::~CComDibTex() = default;

void CComDibTex::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The base `Serialize` is not called on either path, so both sides of the archive hold
        // just this object.
        ar.WriteObject(texture_.get());
        return;
    }
    texture_ = ar.ReadObjectOf<CComTexture>();
}

int CComDibTex::SetTexture(const CComTexture* texture) {
    if (!texture) return 1;
    if (texture_ && texture_->IsEqual(*texture)) return 0;
    std::unique_ptr<CComTexture> copy = CopyOfTexture(*texture);
    // A failed copy also returns 0, and the carried texture stays.
    if (!copy) return 0;
    texture_ = std::move(copy);
    return 1;
}

int CComDibTex::WriteProperties(vImageHandle& handle, vPngProp& properties) const {
    if (!texture_) return -1;
    dDirectImage* tile = texture_->DetachTile();
    if (!tile) return -1;
    // The page shows the tile where the carrier's quad, brought to the tile's size, puts it
    // (a new carrier's zero quad: the tile rectangle at (0, 0)).
    CComQuad quad;
    GetQuad(quad);
    quad.Scale(tile->width(), tile->height());
    CComDib page;
    // `page` owns the tile from here, so the early returns below need no cleanup.
    page.SetImage(tile);
    // The fast quality is enough: the base writes the source image and the corners, not the warped
    // display image.
    page.SetQuadEx(quad, 0);
    page.SetAlpha(GetAlpha());
    const int written = page.WriteProperties(handle, properties);
    if (written != 1) return written;
    const char* type = TextureTypeName(*texture_);
    if (!type) return -7;
    if (!WritePropertyString(properties, kTypeKey, type)) return -3;
    return texture_->WriteProperties(properties);
}

int CComDibTex::ReadProperties(vImageHandle& handle, const vPngProp& properties) {
    // This already replaces the carrier's image, so a later failure keeps the old `texture_`
    // beside the new page image.
    const int read = CComDib::ReadProperties(handle, properties);
    if (read != 1) return read;
    // A missing type and an empty one both end in -1.
    const std::string type = ReadPropertyString(properties, kTypeKey).value_or(std::string());
    if (type.empty()) return -1;
    std::unique_ptr<CComTexture> texture = CreateTexture(type);
    if (!texture) return -7;
    const int own = texture->ReadProperties(properties);
    if (own != 1) return own;
    // A picture texture's picture is the page itself, with its place and alpha.
    if (type == "image") texture->SetImageObject(this, true);
    texture_ = std::move(texture);
    return 1;
}
