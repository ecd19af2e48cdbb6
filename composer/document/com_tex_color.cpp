/*
 * Gives one colour for all positions, kept as a COLORREF and swapped to pixel order whenever a
 * pixel is asked for.
 */
#include "composer/document/com_tex_color.h"

#include "platform/documents/archive.h"

using platform::CArchive;
using platform::CreateSerialObject;
using platform::CRuntimeClass;

const CRuntimeClass CComTexColor::runtimeClass{"CComTexColor", 0, &CreateSerialObject<CComTexColor>,
                                               &CComTexture::runtimeClass};

void CComTexColor::Serialize(CArchive& ar) {
    CComTexture::Serialize(ar);
    // Loading writes the field directly, so unlike SetColor1 this step does not mark the texture
    // changed.
    if (ar.IsStoring())
        ar << color1_;
    else
        ar >> color1_;
}

CComTexture& CComTexColor::CopyFrom(const CComTexture& other) {
    CComTexture::CopyFrom(other);
    SetColor1(other.GetColor1());
    return *this;
}

bool CComTexColor::IsEqual(const CComTexture& other) const {
    return CComTexture::IsEqual(other) && color1_ == other.GetColor1();
}

void CComTexColor::SetColor1(uint32_t colour) {
    if (colour == color1_) return;
    color1_ = colour;
    MarkChanged();
}

uint32_t& CComTexColor::GetPixel(uint32_t& out, int32_t, int32_t) const {
    // The default 0x000000FF, red in the low byte, becomes the pixel 0x00FF0000.
    out = SwapRedBlue(color1_);
    return out;
}
