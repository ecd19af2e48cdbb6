/*
 * Clips a block copy against both images, working on local copies and writing the caller's six
 * values back only when at least one pixel is left.
 */
#include "core/model/geometry.h"

#include "core/status/status.h"

int dClipCompositeRect(int& w, int& h, int& dx, int& dy, int dst_width, int dst_height, int& sx,
                       int& sy, int src_width, int src_height) {
    // 64-bit arithmetic so that extreme caller values cannot wrap around into a valid clip.
    long long cw = w, ch = h, cdx = dx, cdy = dy, csx = sx, csy = sy;
    // A cut on one side shifts the other side equally, keeping pixels paired: sx -3, dx 0, w 10
    // become sx 0, dx 3, w 7.
    if (csx < 0) cdx -= csx, cw += csx, csx = 0;
    if (cdx < 0) csx -= cdx, cw += cdx, cdx = 0;
    if (csy < 0) cdy -= csy, ch += csy, csy = 0;
    if (cdy < 0) csy -= cdy, ch += cdy, cdy = 0;
    if (csx + cw > src_width) cw = src_width - csx;
    if (cdx + cw > dst_width) cw = dst_width - cdx;
    if (csy + ch > src_height) ch = src_height - csy;
    if (cdy + ch > dst_height) ch = dst_height - cdy;
    if (cw < 1 || ch < 1) return dErrBadSize;
    w = int(cw), h = int(ch), dx = int(cdx), dy = int(cdy), sx = int(csx), sy = int(csy);
    return dOk;
}
