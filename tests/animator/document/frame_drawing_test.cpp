/*
 * Draws one tiny picture onto white canvases in two ways, by compositing into a direct image and
 * by drawing through a device context, and then reads single pixels back. The picture has red,
 * green and one transparent corner, so a pixel tells which picture pixel landed there or that
 * nothing did. The last test repeats both ways with an ImageFrame, whose own position and size
 * supply the rectangle.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "animator/document/frame_drawing.h"
#include "animator/document/image_frame.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "platform/drawing/device_context.h"
#include "toolkit/v_image_handle.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

/// A 2 × 2 picture: red, green / green, transparent.
void load_picture(vImageHandle& picture) {
    // ASSERT macros may only stand in a function that returns void, so the picture comes back
    // through the reference.
    dPseudoImage image;
    ASSERT_EQ(image.set_dimension(2, 2, nullptr), 0);
    dColormap map(2);
    map[0] = {255, 0, 0, 255, 0};
    map[1] = {0, 255, 0, 255, 1};
    image.set_colormap(map);
    // The high byte is the pixel's opacity and the low byte its palette index: 0xFF01 is opaque
    // green, while 0x0000 is entry 0 masked out.
    image.pixels(0)[0] = 0xFF00, image.pixels(0)[1] = 0xFF01;
    image.pixels(1)[0] = 0xFF01, image.pixels(1)[1] = 0x0000;
    ASSERT_TRUE(picture.set_palette_image(&image, 2, 0, 0, 0, 0));
}

std::unique_ptr<dDirectImage> white_canvas(int w, int h) {
    auto canvas = std::make_unique<dDirectImage>();
    canvas->set_dimension(w, h, nullptr);
    // The picture holds no white, so a pixel that is still white was not drawn on.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            canvas->pixels(y)[x] = kWhite;
    return canvas;
}

} // namespace

TEST(FrameDrawing, CompositesThePictureWithoutItsTransparentPixels) {
    vImageHandle picture;
    load_picture(picture);
    auto canvas = white_canvas(6, 4);
    ASSERT_TRUE(CompositeFramePicture(picture, dRectangle(1, 1, 2, 2), canvas.get()));
    EXPECT_EQ(canvas->pixels(1)[1], kRed);
    EXPECT_EQ(canvas->pixels(1)[2], kGreen);
    EXPECT_EQ(canvas->pixels(2)[1], kGreen);
    EXPECT_EQ(canvas->pixels(2)[2], kWhite); // transparent: left out
    EXPECT_EQ(canvas->pixels(0)[1], kWhite);

    // Partly off the canvas, and stretched to a place larger than the picture.
    canvas = white_canvas(6, 4);
    // With left at -1, picture column 1 falls on canvas column 0: green in row 0, the transparent
    // pixel in row 1.
    ASSERT_TRUE(CompositeFramePicture(picture, dRectangle(-1, 0, 2, 2), canvas.get()));
    EXPECT_EQ(canvas->pixels(0)[0], kGreen);
    EXPECT_EQ(canvas->pixels(1)[0], kWhite);
    canvas = white_canvas(6, 4);
    // Each picture pixel now covers 2 x 2 canvas pixels, so (1, 1) still comes from the red corner
    // and (3, 3) from the transparent one.
    ASSERT_TRUE(CompositeFramePicture(picture, dRectangle(0, 0, 4, 4), canvas.get()));
    EXPECT_EQ(canvas->pixels(1)[1], kRed);
    EXPECT_EQ(canvas->pixels(0)[2], kGreen);
    EXPECT_EQ(canvas->pixels(3)[3], kWhite);

    // Wholly outside: nothing to draw, which is no failure.
    canvas = white_canvas(6, 4);
    // Left 6 is one past the last column, and a 2 x 2 picture at (-2, -2) ends just before (0, 0),
    // so both only touch the canvas edge.
    EXPECT_TRUE(CompositeFramePicture(picture, dRectangle(6, 0, 2, 2), canvas.get()));
    EXPECT_TRUE(CompositeFramePicture(picture, dRectangle(-2, -2, 2, 2), canvas.get()));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(canvas->pixels(y)[x], kWhite);

    // Unlike a place outside the canvas, an empty picture or a null canvas is reported as a
    // failure.
    vImageHandle empty;
    EXPECT_FALSE(CompositeFramePicture(empty, dRectangle(0, 0, 2, 2), canvas.get()));
    EXPECT_FALSE(CompositeFramePicture(picture, dRectangle(0, 0, 2, 2), nullptr));
}

TEST(FrameDrawing, DrawsThePictureStretchedAtTheZoom) {
    vImageHandle picture;
    load_picture(picture);
    auto target = white_canvas(8, 6);
    platform::DeviceContext dc(platform::SurfaceOf(target.get()));
    // (1, 0, 2, 2) at zoom 1.5: (1.5, 0)-(4.5, 3) truncated to (1, 0)-(4, 3).
    DrawFramePicture(picture, dRectangle(1, 0, 2, 2), &dc, 1.5);
    // The mask drops the top byte, so only the colour is compared. Two picture columns spread over
    // device columns 1 to 3, and column 4 is already past the exclusive right edge.
    EXPECT_EQ(dc.GetPixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(dc.GetPixel(1, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(dc.GetPixel(3, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(dc.GetPixel(4, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(dc.GetPixel(3, 2) & 0xFFFFFF, 0xFFFFFFu); // transparent shows the background
    EXPECT_EQ(dc.GetPixel(1, 3) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(FrameDrawing, AFrameIsDrawnAndCompositedAtItsPlace) {
    vImageHandle source;
    load_picture(source);
    // The copied image belongs to the caller, and dDestroyImage has to free it in place of delete.
    std::unique_ptr<dPseudoImage, void (*)(dImage*)> image(source.loader().copy_palette_image(),
                                                           dDestroyImage);
    ASSERT_TRUE(image);
    ImageFrame frame;
    ASSERT_TRUE(frame.SetImage(image.get(), 2));
    ASSERT_TRUE(frame.SetLeft(3, true));
    ASSERT_TRUE(frame.SetTop(1, true));
    ASSERT_TRUE(frame.SetWidth(2, true));
    ASSERT_TRUE(frame.SetHeight(2, true));

    auto canvas = white_canvas(6, 4);
    ASSERT_TRUE(CompositeImageFrame(frame, canvas.get()));
    // The frame's corner (3, 1) takes picture pixel (0, 0), so the transparent pixel (1, 1) falls
    // on (4, 2).
    EXPECT_EQ(canvas->pixels(1)[3], kRed);
    EXPECT_EQ(canvas->pixels(2)[4], kWhite);

    auto target = white_canvas(6, 4);
    platform::DeviceContext dc(platform::SurfaceOf(target.get()));
    DrawImageFrame(frame, &dc, 1.0);
    EXPECT_EQ(dc.GetPixel(4, 1) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(dc.GetPixel(2, 1) & 0xFFFFFF, 0xFFFFFFu);
}
