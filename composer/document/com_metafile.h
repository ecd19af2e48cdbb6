#pragma once
// A vector picture on the canvas: a Windows or enhanced metafile (from a file or the
// clipboard) kept in a metafile holder, with a raster of it as the source image. A resize
// renders the metafile again at the new size instead of stretching pixels, so the art
// stays sharp; only rotation and free warps go through the base object's bitmap warp.
//
// Archives carry the metafile's bytes ahead of the base object, so that objects copied to
// the clipboard or dragged keep their metafile in any process that reads them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "composer/document/com_dib.h"
#include "toolkit/metafile/v_wmf.h"

class CComMetafile : public CComDib {
  public:
    static const platform::CRuntimeClass runtimeClass;

    CComMetafile() = default;
    ~CComMetafile() override;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The metafile's byte count (int32) and bytes, then the base object. Loading checks
    /// the count against the archive before it allocates; bytes that are no metafile leave
    /// the object without one, showing its stored pixels like a bitmap.
    void Serialize(platform::CArchive& ar) override;
    /// The base clone with an independent copy of the metafile.
    CComDib* Clone() const override;
    /// The base copy; from another metafile object also its metafile.
    CComDib& Copy(const CComDib& other) override;
    /// Places the object on the quad. When the quad's edge lengths differ from the source
    /// image's size the metafile is rendered again at those lengths (a failed rendering
    /// keeps the old raster); the display image is warped only when the quad is no plain
    /// rectangle of the raster. False for an empty quad.
    bool SetQuad(const CComQuad& quad) override;

    /// Reads a metafile file and renders it at its natural size as the source image at the
    /// current position. False when it cannot be read or rendered.
    bool LoadFile(const char* path);
    /// The same for a metafile picture from the clipboard.
    bool LoadMetafilePict(const vMetafilePict& picture);
    /// The metafile's bytes, for the document file's data block; empty without one.
    const std::vector<uint8_t>& GetMetafileBits() const { return metafile_.get_bits(); }
    /// Rebuilds the metafile from bytes; the source image is not touched.
    bool SetMetafileBits(const uint8_t* bytes, size_t size);
    const vWmf& GetMetafile() const { return metafile_; }

  private:
    bool render_natural();

    vWmf metafile_;
};
