/*
 * Draws a button from a source image that gives the outline and a texture that gives the fill.
 * ApplyTexture composites the texture onto the display image in place and then restores the
 * outline's alpha, so a changed texture needs a freshly built display image first. Changes of quad
 * or shape end in the same call. Copying, archiving and image properties each combine the base
 * class's part with the button's own mode and path, and the first two also carry the texture.
 */
#include "composer/document/com_button.h"

#include <optional>

#include "compose/j_composite_image.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/property_values.h"
#include "composer/document/texture_types.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "platform/documents/archive.h"

using platform::CArchive;
using platform::CArchiveException;
using platform::CreateSerialObject;
using platform::CRuntimeClass;

const CRuntimeClass CComButton::runtimeClass{"CComButton", 0, &CreateSerialObject<CComButton>,
                                             &CComDib::runtimeClass};
const CRuntimeClass CComFrame::runtimeClass{"CComFrame", 0, &CreateSerialObject<CComFrame>,
                                            &CComButton::runtimeClass};

namespace {

// These keys are looked up again on reading; a changed key makes properties written with the old
// one fail with -3.
constexpr const char* kModeKey = "button composite mode";
constexpr const char* kPathKey = "button pathname";

} // namespace

CComButton::CComButton() : texture_(std::make_unique<CComTexColor>()) {}

CComButton::~CComButton() = default;

void CComButton::CopyTexture(const CComTexture& texture) {
    if (&texture == texture_.get()) return;
    // If no copy can be made the old texture stays, so texture_ is not left null.
    if (std::unique_ptr<CComTexture> copy = CopyOfTexture(texture)) texture_ = std::move(copy);
}

int CComButton::SetTexture(const CComTexture* texture) {
    // Returns 0 without redrawing when there is nothing to change.
    if (!texture || texture_->IsEqual(*texture)) return 0;
    CopyTexture(*texture);
    // The old display image already carries the old texture, and compositing over it would mix the
    // two.
    ReplaceDisplayImage(nullptr);
    BuildDisplayImage();
    ApplyTexture();
    return 1;
}

bool CComButton::SetQuad(const CComQuad& quad) {
    if (!CComDib::SetQuad(quad)) return false;
    ApplyTexture();
    return true;
}

void CComButton::ApplyTexture() {
    const dDirectImage* source = GetImage(kSourceImage);
    if (!source) return;
    // Without a warped image the source's copy is filled instead, so the source itself stays
    // untextured.
    if (!GetImage(kDisplayImage)) {
        dDirectImage* copy = CopyDirectImage(source);
        if (!copy) return;
        ReplaceDisplayImage(copy);
    }
    dDirectImage* display = GetImage(kDisplayImage);
    // The display image has the quad's bounding size, unless its warp failed and it is the
    // source's copy; its own size is the one to fill either way.
    const dSize size(display->width(), display->height());
    if (!texture_->Render(size.w, size.h, true) || !texture_->has_pixels()) return;
    const dDirectImage* fill = texture_->image();
    // The shape's alpha is kept aside in a whole copy of the display image: a fresh buffer
    // given only the alpha channel would carry heap bytes in its colour channels.
    const dDirectImagePtr alpha(CopyDirectImage(display));
    // Stops before compositing, because the outline could not be restored afterwards.
    if (!alpha) return;
    dJCompositeImage(display, display, 0, 0, size.w, size.h, fill, fill, 0, 0, 255, mode_,
                     dJSkipTransparent);
    // The composite accumulates alpha; the button keeps exactly the shape's outline.
    dCopyImage(display, 0, 0, size.w, size.h, alpha.get(), 0, 0, dChannelAlpha);
}

bool CComButton::LoadShape(const char* path, bool keep_quad) {
    if (GetImage(kSourceImage)) {
        // The quad has to be read before the images are destroyed and the new shape is loaded.
        CComQuad old;
        GetQuad(old);
        DestroyImages();
        if (!LoadImageFile(path)) return false;
        // The base version is called on purpose: the override would apply the texture here, and
        // the call below would apply it a second time.
        if (keep_quad) CComDib::SetQuad(old);
    } else if (!LoadImageFile(path)) {
        return false;
    }
    ApplyTexture();
    path_ = path;
    return true;
}

CComDib* CComButton::Clone() const {
    CComDib* clone = CComDib::Clone();
    // The cast also covers a null clone, which is returned as it is.
    if (auto* button = dynamic_cast<CComButton*>(clone)) {
        button->mode_ = mode_;
        button->path_ = path_;
        button->CopyTexture(*texture_);
    }
    return clone;
}

CComDib& CComButton::Copy(const CComDib& other) {
    CComDib::Copy(other);
    // A source that is no button has no texture to give, so this button keeps its own mode, path
    // and texture.
    if (auto* button = dynamic_cast<const CComButton*>(&other); button && button != this) {
        mode_ = button->mode_;
        path_ = button->path_;
        CopyTexture(*button->texture_);
    }
    return *this;
}

void CComButton::Serialize(CArchive& ar) {
    // Reading must follow this order exactly: mode, path, texture, then the base class's data.
    if (ar.IsStoring()) {
        ar << mode_;
        ar.WriteString(path_);
        ar.WriteObject(texture_.get());
        CComDib::Serialize(ar);
        return;
    }
    // Values go into locals first, so a failed read or a missing texture throws before these three
    // members change.
    int32_t mode = 0;
    ar >> mode;
    std::string path = ar.ReadString();
    std::unique_ptr<CComTexture> texture = ar.ReadObjectOf<CComTexture>();
    // A button always has a texture.
    if (!texture) throw CArchiveException(CArchiveException::badClass);
    mode_ = mode;
    path_ = std::move(path);
    texture_ = std::move(texture);
    CComDib::Serialize(ar);
}

int CComButton::ReadProperties(vImageHandle& handle, const vPngProp& properties) {
    const int read = CComDib::ReadProperties(handle, properties);
    // Only 1 means success; other codes from the base class are passed on.
    if (read != 1) return read;
    const std::optional<int32_t> mode = ReadPropertyInt32(properties, kModeKey);
    const std::optional<std::string> path = ReadPropertyString(properties, kPathKey);
    // Both values must be present before either is stored.
    if (!mode || !path) return -3;
    mode_ = *mode;
    // The stored path starts with one marker byte.
    path_ = path->empty() ? std::string() : path->substr(1);
    return 1;
}

int CComButton::WriteProperties(vImageHandle& handle, vPngProp& properties) const {
    const int written = CComDib::WriteProperties(handle, properties);
    if (written != 1) return written;
    // The "@" is the marker byte that reading strips: "a.gif" is stored as "@a.gif".
    return WritePropertyInt32(properties, kModeKey, mode_) &&
                   WritePropertyString(properties, kPathKey, "@" + path_)
               ? 1
               : -3;
}

bool CComFrame::LoadShape(const char* path, bool replace, bool keep_quad) {
    // The mode is set first because loading ends in ApplyTexture, which composites with it.
    SetCompositeMode(replace ? 9 : 2);
    return CComButton::LoadShape(path, keep_quad);
}
