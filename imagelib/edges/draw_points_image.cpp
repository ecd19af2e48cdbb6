/*
 * Plots points through dForEachRow, with one step per point in place of a row, so that progress
 * and cancelling work by point.
 */
#include "edges/draw_points_image.h"

#include "core/model/operation_frame.h"

int dDrawPointsImage(dDirectImage* image, const dPoint* points, int count, const ARGB& colour) {
    if (!image) return dErrNoImage;
    if (image->width() < 1 || image->height() < 1) return image->set_error(dErrNoImage);
    image->reset_error();
    // A missing list or a negative count plots nothing and is no error.
    if (!points || count < 0) count = 0;
    const dRectangle whole(0, 0, image->width(), image->height());
    const uint32_t pixel = colour.get_xxxx();
    return dForEachRow(image, image->monitor_arg(), dDrawPointsProgressId, count + 1, 0, count,
                       [&](int i) {
                           if (whole.contain(points[i]))
                               image->pixels(points[i].y)[points[i].x] = pixel;
                       });
}
