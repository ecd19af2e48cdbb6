/*
 * Copies palette indices through a mask and writes the mask's alpha along with them. Destination
 * and source are clipped together first, the alpha image and mask are then shifted by the same
 * amount and checked, and only after that does the row loop write pixels.
 */
#include "core/pixels/paste_image.h"

#include "core/model/geometry.h"
#include "core/model/operation_frame.h"
#include "core/pixels/mask_alpha.h"
#include "core/status/status_pair.h"

int dPasteImage(dPseudoImage* dst, int x, int y, int32_t w, int32_t h, dPseudoImage* alpha_dst,
                int ax, int ay, const dPseudoImage* src, int sx, int sy, const dImage* mask, int mx,
                int my, int only_where_alpha) {
    if (!src) return dErrNoSource;
    const dStatusPair status(src, mask);
    status.reset();
    if (!dst) return status.fail(dErrNoSource);

    const int x0 = x, y0 = y, sx0 = sx, sy0 = sy;
    int cw = w, ch = h;
    if (!dst->buffer() || !src->buffer() ||
        dClipCompositeRect(cw, ch, x, y, dst->width(), dst->height(), sx, sy, src->width(),
                           src->height()))
        return status.fail(dErrBadSize);
    // The alpha image and the mask follow the clip; neither may be read outside its pixels.
    dPseudoImage* alpha = alpha_dst ? alpha_dst : dst;
    // A separate alpha image moves by what the clip took off: x = -3 clipped to 0 with ax = 5
    // starts at column 8.
    const int alpha_x = alpha_dst ? ax + (x - x0) : x, alpha_y = alpha_dst ? ay + (y - y0) : y;
    const dImage* mask_image = mask ? mask : src;
    const int mask_x = mask ? mx + (sx - sx0) : sx, mask_y = mask ? my + (sy - sy0) : sy;
    if (!dMaskCovers(alpha, alpha_x, alpha_y, cw, ch) ||
        !dMaskCovers(mask_image, mask_x, mask_y, cw, ch))
        return status.fail(dErrBadSize);

    const int rc = dForEachRow(src, src->monitor_arg(), dPasteProgressId, ch, 0, ch, [&](int j) {
        uint16_t* out = dst->pixels(y + j) + x;
        uint16_t* a = alpha->pixels(alpha_y + j) + alpha_x;
        const uint16_t* in = src->pixels(sy + j) + sx;
        const dMaskRow m(mask_image, mask_y + j, mask_x);
        for (int i = 0; i < cw; ++i) {
            const int coverage = m[i];
            if (coverage == 0 || (only_where_alpha && (a[i] >> 8) == 0)) continue;
            // Each write keeps the other byte, because a and out are the same row when alpha_dst
            // is null: 0x4007 with coverage 0x80 and source index 9 ends as 0x8009.
            a[i] = uint16_t((a[i] & 0xFF) | coverage << 8);
            out[i] = uint16_t((out[i] & 0xFF00) | (in[i] & 0xFF));
        }
    });
    return rc ? status.fail(rc) : dOk;
}
