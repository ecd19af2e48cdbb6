/*
 * Keeps a vector metafile next to the raster that the base bitmap object shows. Loading a file or
 * clipboard picture fills metafile_ and renders it at natural size into the source image; SetQuad
 * later swaps that image for a fresh rendering when the edge lengths change, and leaves the
 * placement to the base.
 */
#include "composer/document/com_metafile.h"

#include <memory>

#include "core/model/image_exports.h"
#include "platform/documents/archive.h"

using platform::CArchive;
using platform::CArchiveException;
using platform::CreateSerialObject;
using platform::CRuntimeClass;

const CRuntimeClass CComMetafile::runtimeClass{"CComMetafile", 0, &CreateSerialObject<CComMetafile>,
                                               &CComDib::runtimeClass};

CComMetafile::~CComMetafile() = default;

void CComMetafile::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        const std::vector<uint8_t>& bits = metafile_.get_bits();
        ar << static_cast<int32_t>(bits.size());
        if (!bits.empty()) ar.Write(bits.data(), bits.size());
        CComDib::Serialize(ar);
        return;
    }
    int32_t count = 0;
    ar >> count;
    if (count < 0 || uint64_t(count) > kMaxMetafileBytes)
        throw CArchiveException(CArchiveException::genericException);
    std::vector<uint8_t> bits;
    if (count > 0) {
        ar.EnsureAvailable(uint64_t(count));
        bits.resize(size_t(count));
        ar.Read(bits.data(), bits.size());
    }
    metafile_.set_bits(bits.data(), bits.size());
    CComDib::Serialize(ar);
}

CComDib* CComMetafile::Clone() const {
    CComDib* clone = CComDib::Clone();
    // The cast gives null for a null clone or one of another class, which is then returned as it
    // is.
    if (auto* metafile = dynamic_cast<CComMetafile*>(clone)) metafile->metafile_.assign(metafile_);
    return clone;
}

CComDib& CComMetafile::Copy(const CComDib& other) {
    CComDib::Copy(other);
    if (auto* metafile = dynamic_cast<const CComMetafile*>(&other))
        if (metafile != this) metafile_.assign(metafile->metafile_);
    return *this;
}

bool CComMetafile::SetQuad(const CComQuad& quad) {
    const RECT bound = quad.GetBoundRect();
    if (bound.right <= bound.left || bound.bottom <= bound.top) return false;
    const dDirectImage* source = GetImage(kSourceImage);
    if (source && quad == CComQuad(bound.left, bound.top, source->width(), source->height()))
        return CComDib::SetQuad(quad);
    // Edge lengths, not the bounding box, set the size: a 100 by 50 raster turned by 90 degrees
    // still measures 100 by 50 and is kept, while a 200 by 100 quad is rendered anew.
    const int width =
        EdgeLength(quad.corner[0].x, quad.corner[0].y, quad.corner[1].x, quad.corner[1].y);
    const int height =
        EdgeLength(quad.corner[1].x, quad.corner[1].y, quad.corner[2].x, quad.corner[2].y);
    if (!source || source->width() != width || source->height() != height) {
        if (dDirectImage* fresh = metafile_.render(width, height)) {
            // The new raster replaces the source without moving the quad.
            CComQuad kept = quad;
            // `quad` is a reference and could name state that SetImage changes, so the placement
            // uses the copy.
            SetImage(fresh);
            return CComDib::SetQuad(kept);
        }
    }
    return CComDib::SetQuad(quad);
}

bool CComMetafile::render_natural() {
    dDirectImage* image = metafile_.render();
    // The previous source image stays, although the load has already replaced the metafile.
    if (!image) return false;
    SetImage(image);
    return true;
}

bool CComMetafile::LoadFile(const char* path) {
    return metafile_.load(path) && render_natural();
}

bool CComMetafile::LoadMetafilePict(const vMetafilePict& picture) {
    return metafile_.load_metafile_pict(picture) && render_natural();
}

bool CComMetafile::SetMetafileBits(const uint8_t* bytes, size_t size) {
    return metafile_.set_bits(bytes, size);
}
