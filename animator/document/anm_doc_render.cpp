// The animation document as it looks on screen at one frame.

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/frame_drawing.h"
#include "animator/document/image_frame.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"
#include "core/pixels/fill_image.h"

// Packs the colour as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000. Without a global
// palette, or with an index past its end, the answer is 0, which is black.
uint32_t CAnmDoc::GetBackgroundColor() const {
    const dColormap& colormap = m_attribute->GetColormap();
    const int index = m_attribute->GetBackgroundIndex();
    if (!m_attribute->HasGlobalPalette() || index >= colormap.size()) return 0;
    const dColorPacket& e = colormap[index];
    return uint32_t(e.r) << 16 | uint32_t(e.g) << 8 | e.b;
}

// Paints the background, then the frames before `frame`, then `frame` itself if asked. The caller
// owns the canvas; null means that some step failed.
dDirectImage* CAnmDoc::RenderCanvasAt(const AnmFrame* frame, bool includeFrame) const {
    dDirectImagePtr canvas(dCreateDirectImage());
    if (!canvas) return nullptr;
    // The background shows through where no frame has drawn: its colour with alpha 0.
    const uint32_t bg = GetBackgroundColor();
    const ARGB background(0, uint8_t(bg >> 16), uint8_t(bg >> 8), uint8_t(bg));
    if (canvas->set_dimension(m_attribute->GetWidth(), m_attribute->GetHeight(), nullptr) != 0 ||
        dCreateColor1Image(canvas.get(), background) != 0)
        return nullptr;
    if (!CompositeFramesBefore(m_frames, frame, background, canvas.get())) return nullptr;
    // A comment frame draws nothing, so its canvas shows just what the frames before it left.
    if (includeFrame && frame && frame->IsImage() &&
        !CompositeImageFrame(static_cast<const ImageFrame&>(*frame), canvas.get()))
        return nullptr;
    return canvas.release();
}
