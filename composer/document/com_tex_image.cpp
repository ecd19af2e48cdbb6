/*
 * Tiles a picture held by an owned CComDib: GetPixel reads its source image with wrapped
 * coordinates, and RenderTile copies that image whole. The picture is replaced by loading,
 * copying, a new path or SetImageObject, and the old object is deleted each time. Set the path
 * before the picture, since a differing path set afterwards drops it.
 */
#include "composer/document/com_tex_image.h"

#include "composer/document/com_dib.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "platform/documents/archive.h"

using platform::CArchive;
using platform::CArchiveException;
using platform::CreateSerialObject;
using platform::CRuntimeClass;

const CRuntimeClass CComTexImage::runtimeClass{"CComTexImage", 0, &CreateSerialObject<CComTexImage>,
                                               &CComTexture::runtimeClass};

CComTexImage::~CComTexImage() {
    delete object_;
}

void CComTexImage::Serialize(CArchive& ar) {
    CComTexture::Serialize(ar);
    if (ar.IsStoring()) {
        const dDirectImage* image = object_ ? object_->GetImage(kSourceImage) : nullptr;
        const bool pixels = image && image->buffer();
        ar << (pixels ? image->width() : 0) << (pixels ? image->height() : 0);
        if (pixels) ar.Write(image->buffer(), image->size());
        return;
    }
    int32_t width = 0, height = 0;
    ar >> width >> height;
    // 0 x 0 stands for no picture; a negative side or a single zero side is refused before the old
    // picture is touched.
    if (width < 0 || height < 0 || (width == 0) != (height == 0))
        throw CArchiveException(CArchiveException::genericException);
    delete object_;
    // Cleared at once, because the steps below can throw and the destructor would otherwise delete
    // the object a second time.
    object_ = nullptr;
    MarkChanged();
    if (width == 0) return;
    // Widened before multiplying: 40000 x 40000 x 4 is 6.4 billion, too large for 32 bits.
    ar.EnsureAvailable(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4);
    dDirectImagePtr image(dCreateDirectImage());
    if (!image || image->set_dimension(width, height, nullptr) != 0)
        throw CArchiveException(CArchiveException::genericException);
    // Rows of 32-bit pixels carry no padding, so the stored bytes fill the buffer.
    ar.Read(image->buffer(), image->size());
    object_ = new CComDib;
    object_->SetImage(image.release());
}

CComTexture& CComTexImage::CopyFrom(const CComTexture& other) {
    CComTexture::CopyFrom(other);
    // Must come before the delete, or copying a texture onto itself would destroy the picture it
    // is about to clone.
    if (&other == this) return *this;
    delete object_;
    object_ = nullptr;
    if (const CComDib* picture = other.GetImageObject()) object_ = picture->Clone();
    MarkChanged();
    return *this;
}

void CComTexImage::SetPathName(const std::string& path) {
    if (path == GetPathName()) return;
    CComTexture::SetPathName(path);
    delete object_;
    object_ = nullptr;
}

void CComTexImage::SetImageObject(CComDib* object, bool copy) {
    CComDib* taken = copy && object ? object->Clone() : object;
    // The clone is made first and an identical pointer is kept, so passing the texture's own
    // picture works with or without copy.
    if (taken != object_) delete object_;
    object_ = taken;
    MarkChanged();
}

void CComTexImage::RenderTile() {
    ReplaceTile(object_ ? CopyDirectImage(object_->GetImage(kSourceImage)) : nullptr);
}

uint32_t& CComTexImage::GetPixel(uint32_t& out, int32_t x, int32_t y) const {
    const dDirectImage* image = object_ ? object_->GetImage(kSourceImage) : nullptr;
    if (image && image->buffer() && image->width() > 0 && image->height() > 0)
        out = image->pixels(WrapIndex(y, image->height()))[WrapIndex(x, image->width())];
    return out;
}
