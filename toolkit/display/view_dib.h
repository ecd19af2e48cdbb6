#pragma once
// The 32-bit top-down working buffer of toolkit drawing. Row converters write image pixels
// into a band of it, scaled and blended; the band is then put on the device directly, or
// on palette displays through the ordered dither to the display cube.

#include "toolkit/display/kro_dib.h"

class dImage;
class dDirectImage;
namespace platform {
class DeviceContext;
}

/// Drawing kinds of the converters: opaque copy, binary transparency, alpha blending.
enum vDrawKind : int { vDrawOpaque = 1, vDrawBinary = 2, vDrawAlpha = 3 };

class kroViewDib : public kroDib {
  public:
    /// A 32-bit top-down buffer of width × height pixels.
    bool create(int width, int height) {
        return kroDib::create(width, height, 32, 0, nullptr, true, nullptr);
    }

    /// Writes the band (x0, y0)–(x1, y1) (view coordinates, right and bottom exclusive) from
    /// a true-colour or palette image whose pixel (0, 0) lies at (origin_x, origin_y), scaled
    /// by scale_x and scale_y, with the drawing kind.
    void convert_image_rows(int x0, int y0, int x1, int y1, int origin_x, int origin_y,
                            const dImage* image, float scale_x, float scale_y, int kind);
    /// The same from an 8-bit palette DIB whose table carries alpha.
    void convert_index_dib_rows(int x0, int y0, int x1, int y1, int origin_x, int origin_y,
                                const kroIndexDib* dib, float scale_x, float scale_y, int kind);

    /// Puts the band (left, top)–(right, bottom) of the device, taken from (source_x,
    /// source_y) of this buffer, on dc: a copy on displays of more than 8 bits per pixel
    /// (from `memory`, the context holding this buffer, or one made for it), otherwise a
    /// dither to the display cube with the pattern starting at the band's top-left. False
    /// when the band cannot be drawn.
    bool present_band(platform::DeviceContext* dc, int left, int top, int right, int bottom,
                      const platform::DeviceContext* memory, int source_x, int source_y);

  private:
    /// The opaque 1:1 converter of true-colour rows: one copy per row.
    void copy_spans(int x0, int y0, int x1, int y1, int origin_x, int origin_y,
                    const dDirectImage* image, float scale_y);
};

/// Blends s over d with alpha a (0..254) per colour channel; d keeps its alpha byte.
uint32_t vBlendPixel(uint32_t d, uint32_t s, int a);

/// Puts count source pixels (alpha in the top byte) on count view pixels by the drawing
/// kind: opaque copies, binary copies the pixels whose alpha is not 0, alpha copies the
/// opaque ones and blends the others with vBlendPixel. Four pixels at a time where the
/// processor has SSE2, with the same bytes.
void vPutRow(uint32_t* d, const uint32_t* s, int count, int kind);
