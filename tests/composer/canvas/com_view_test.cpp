/*
 * Checks where a canvas view places its buffer, which pixels a repaint copies and when dirty
 * rectangles are rendered. The usual order is to give the view a known client area, create the
 * buffer, set the zoom, call OnInitialUpdate so that the offsets follow, and then draw into a
 * memory surface. The pattern view colours canvas pixels by their coordinates, so a drawn pixel
 * tells which source pixel it came from. Zoom 12 is actual size, and other levels scale by zoom /
 * 12.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>

#include <vector>

#include "composer/canvas/com_view.h"
#include "composer/document/com_dib.h"
#include "composer/document/com_rect.h"
#include "core/model/image.h"
#include "platform/drawing/screen_depth.h"

namespace {

/// A view whose canvas pixel (x, y) has the colour 0xFF00YYXX, and that records what it
/// renders.
class PatternView : public CComView {
  public:
    // Fills the whole image whatever rectangle is asked for, so the list shows what was requested
    // and the pixels are right after any one call. A null rectangle is noted as four times -1. The
    // buffer must exist, since it is used unchecked.
    void RenderRect(const RECT* rect) override {
        rendered.push_back(rect ? *rect : RECT{-1, -1, -1, -1});
        dDirectImage* image = GetBufferObject()->GetImage(kShownImage);
        for (int32_t y = 0; y < image->height(); ++y)
            for (int32_t x = 0; x < image->width(); ++x)
                image->pixels(y)[x] = pixel(x, y);
    }
    // The full alpha keeps a pattern pixel from ever being 0, the value of an untouched screen
    // pixel. Coordinates must stay below 256 to keep to their own bytes.
    static uint32_t pixel(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y) << 8 | x; }
    std::vector<RECT> rendered;
};

/// A shown view with a client area of exactly `w` x `h`.
void show_with_client(CComView& view, int w, int h) {
    // Scroll bars or a frame would take room from the viewport and shift the expected offsets.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(w, h);
    view.show();
}

// A memory screen that starts at 0, so that pixels left alone by a draw can be told from drawn
// ones.
struct Screen {
    Screen(int w, int h) : image(w, h, QImage::Format_ARGB32) { image.fill(0); }
    platform::Surface surface() {
        // The surface borrows the image's memory, so it must not be used after the Screen is gone.
        // The row length is passed in bytes.
        return {reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(),
                int(image.bytesPerLine())};
    }
    uint32_t at(int x, int y) const {
        return reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x];
    }
    QImage image;
};

TEST(ComView, CentresASmallCanvasAtEveryZoom) {
    CComView view;
    show_with_client(view, 800, 600);
    ASSERT_TRUE(view.CreateBuffer(640, 480, true));
    view.OnInitialUpdate();
    // Half of the free room: (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60.
    EXPECT_EQ(view.GetXOffset(), 80);
    EXPECT_EQ(view.GetYOffset(), 60);
    view.SetZoom(24);
    view.OnInitialUpdate();
    EXPECT_EQ(view.GetZoomedWidth(), 1280);
    // At 1280 the canvas is wider than the 800 of the client area, and the offset stops at 0
    // instead of going negative.
    EXPECT_EQ(view.GetXOffset(), 0);
    view.SetZoom(3);
    view.OnInitialUpdate();
    EXPECT_EQ(view.GetZoomedWidth(), 160);
    // 640 * 3 / 12 = 160 leaves (800 - 160) / 2 = 320; the height of 120 leaves 240.
    EXPECT_EQ(view.GetXOffset(), 320);
    EXPECT_EQ(view.GetYOffset(), 240);
    view.SetZoom(5); // not a zoom level
    EXPECT_EQ(view.GetZoom(), 3);
}

TEST(ComView, BufferIsATopDown32BitSectionUnderTheObject) {
    CComView view;
    ASSERT_TRUE(view.CreateBuffer(5, 3, false));
    const BITMAPINFOHEADER* header = view.GetBufferHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biWidth, 5);
    // A negative height marks the rows of a bitmap as running from the top down.
    EXPECT_EQ(header->biHeight, -3);
    EXPECT_EQ(header->biBitCount, 32);
    EXPECT_EQ(view.GetDisplayDepth(), 32);
    // The object's image is the section's pixels: a write to one shows in the other.
    view.GetBufferObject()->GetImage(kShownImage)->pixels(2)[4] = 0xFF123456;
    // The arguments here are x then y, while pixels() takes the row first.
    EXPECT_EQ(view.GetBufferSection()->color_at(4, 2), 0xFF123456u);

    // The first pass starts with the 5 x 3 buffer still in place, so this also shows that a failed
    // call drops the old buffer.
    for (auto [w, h] : {std::pair{0, 3}, std::pair{5, 0}, std::pair{-1, 4}}) {
        EXPECT_FALSE(view.CreateBuffer(w, h, true));
        EXPECT_EQ(view.GetBufferObject(), nullptr);
        EXPECT_EQ(view.GetBufferSection(), nullptr);
        EXPECT_EQ(view.GetBufferHeader(), nullptr);
    }
    Screen screen(8, 8);
    view.OnDraw(screen.surface(), QRect(0, 0, 8, 8)); // no buffer: nothing drawn
    EXPECT_EQ(screen.at(0, 0), 0u);
}

TEST(ComView, RepaintCopiesWholeBufferPixelsAtEveryZoom) {
    PatternView view;
    show_with_client(view, 64, 64);
    ASSERT_TRUE(view.CreateBuffer(16, 16, false));
    // Fills the buffer once. The zoom changes below scale these same pixels without rendering
    // again.
    view.RedrawAll();

    for (int32_t zoom : kZoomLevels) {
        view.SetZoom(zoom);
        view.OnInitialUpdate();
        Screen screen(64, 64);
        view.OnDraw(screen.surface(), QRect(0, 0, 64, 64));
        // The false given to CreateBuffer keeps the canvas at the top left, so it covers 0 up to
        // this size: 4 at zoom 3, 64 at zoom 48.
        const int32_t zoomed = 16 * zoom / 12;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                if (x >= zoomed || y >= zoomed) {
                    ASSERT_EQ(screen.at(x, y), 0u) << "outside the canvas at zoom " << zoom;
                    continue;
                }
                if (zoom < 12) continue; // which source pixel a shrink keeps is the blit's choice
                // At zoom 24, for example, x 4 and 5 both show source pixel 2.
                ASSERT_EQ(screen.at(x, y), PatternView::pixel(x * 12 / zoom, y * 12 / zoom))
                    << "zoom " << zoom << " at " << x << "," << y;
            }
    }
}

TEST(ComView, RepaintStartingInsideAZoomedPixelCopiesThatWholePixel) {
    // At zoom 48 a paint rectangle from zoomed x 6 starts inside document pixel 1 (4..7).
    const CanvasBlit blit = PlanCanvasBlit(48, RECT{6, 6, 11, 9});
    // Four view pixels per document pixel: the start rounds down (6 / 4 to 1) and the end rounds
    // up (11 / 4 and 9 / 4 to 3), so partly covered pixels are taken whole.
    EXPECT_EQ(blit.source, (RECT{1, 1, 3, 3}));
    // The source times 4. It reaches beyond the paint rectangle on each side, so the drawing has
    // to be clipped.
    EXPECT_EQ(blit.destination, (RECT{4, 4, 12, 12}));
    // At zoom 3 a width of 10 reads a width of 40.
    EXPECT_EQ(PlanCanvasBlit(3, RECT{1, 0, 11, 5}).source, (RECT{4, 0, 44, 20}));
    EXPECT_EQ(PlanCanvasBlit(12, RECT{1, 2, 3, 4}).source, (RECT{1, 2, 3, 4}));

    PatternView view;
    show_with_client(view, 64, 64);
    ASSERT_TRUE(view.CreateBuffer(16, 16, false));
    view.RedrawAll();
    view.SetZoom(48);
    view.OnInitialUpdate();
    Screen screen(64, 64);
    view.OnDraw(screen.surface(), QRect(6, 6, 5, 3));
    // Only the paint rectangle is written (the clip), and it shows pixel (1, 1) and (2, 1).
    EXPECT_EQ(screen.at(5, 6), 0u);
    EXPECT_EQ(screen.at(6, 6), PatternView::pixel(1, 1));
    EXPECT_EQ(screen.at(7, 8), PatternView::pixel(1, 2));
    EXPECT_EQ(screen.at(8, 6), PatternView::pixel(2, 1));
    EXPECT_EQ(screen.at(10, 8), PatternView::pixel(2, 2));
    EXPECT_EQ(screen.at(11, 6), 0u);
    EXPECT_EQ(screen.at(6, 9), 0u);
}

TEST(ComView, FlushRendersEachDirtyRectangleOnceAndRedrawForgetsThem) {
    PatternView view;
    show_with_client(view, 40, 40);
    ASSERT_TRUE(view.CreateBuffer(20, 20, true));
    view.OnInitialUpdate();
    const RECT a{0, 0, 4, 4}, b{2, 2, 6, 6}, c{10, 10, 12, 12};
    view.InvalidateDocRect(&a);
    view.InvalidateDocRect(&b);
    view.InvalidateDocRect(&c);
    view.InvalidateDocRect(nullptr);
    EXPECT_TRUE(view.rendered.empty()); // recording draws nothing
    view.FlushDirty();
    // a and b overlap and become one rectangle, which comes after c. The null rectangle added
    // nothing.
    EXPECT_EQ(view.rendered, (std::vector<RECT>{c, RECT{0, 0, 6, 6}}));
    EXPECT_TRUE(view.GetDirtyList().empty());

    view.rendered.clear();
    view.InvalidateDocRect(&a);
    view.RedrawAll();
    // One render with a null rectangle stands for the whole canvas and makes the recorded one
    // needless.
    EXPECT_EQ(view.rendered, (std::vector<RECT>{RECT{-1, -1, -1, -1}}));
    EXPECT_TRUE(view.GetDirtyList().empty());
}

TEST(ComView, ConversionsUseTheLiveOffsetAndScroll) {
    CComView view;
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(view.CreateBuffer(400, 100, true));
    view.SetZoom(24);
    view.OnInitialUpdate();
    // The canvas is 800 wide at this zoom in a view of 200, so there is room to scroll and the
    // offset is 0.
    view.horizontalScrollBar()->setValue(30);
    const ViewCoordinates c = view.Coordinates();
    EXPECT_EQ(c.zoom, 24);
    EXPECT_EQ(c.scroll_x, 30);
    EXPECT_EQ(c.x_offset, 0);
    dPoint p(20, 0);
    view.DocToClientPoint(p);
    EXPECT_EQ(p.x, 40 - 30);
}

TEST(ComView, APaletteScreenDrawsThroughTheToolkitAndKeepsTheBuffer) {
    // Declared first so that the palette depth is in force before the view exists and until after
    // it is destroyed.
    platform::ScopedScreenDepth palette_screen(8);
    PatternView view;
    show_with_client(view, 32, 32);
    ASSERT_TRUE(view.CreateBuffer(8, 8, false));
    EXPECT_EQ(view.GetDisplayDepth(), 8);
    view.RedrawAll();
    view.SetZoom(24);
    view.OnInitialUpdate();
    // Kept to show that drawing leaves the buffer with the same image object.
    dDirectImage* image = view.GetBufferObject()->GetImage(kShownImage);
    Screen screen(32, 32);
    view.OnDraw(screen.surface(), QRect(0, 0, 32, 32));
    // Dithering changes the colours, so the test asks just whether a pixel was drawn.
    EXPECT_NE(screen.at(0, 0), 0u);   // drawn (dithered)
    EXPECT_NE(screen.at(15, 15), 0u); // the zoomed canvas is 16 x 16
    EXPECT_EQ(screen.at(16, 16), 0u);
    // The buffer still owns the same image and its pixels.
    EXPECT_EQ(view.GetBufferObject()->GetImage(kShownImage), image);
    EXPECT_EQ(image->pixels(7)[7], PatternView::pixel(7, 7));
}

TEST(ComView, TheWindowShowsTheCanvasCentredOnTheWorkspace) {
    PatternView view;
    show_with_client(view, 40, 30);
    ASSERT_TRUE(view.CreateBuffer(10, 10, true));
    view.OnInitialUpdate();
    view.RedrawAll();
    // Converted so that the pixels compare as full ARGB values with the pattern.
    const QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(40, 30));
    // (40 - 10) / 2 = 15 and (30 - 10) / 2 = 10. The last canvas pixel is (24, 19), and x 25 is
    // workspace again.
    EXPECT_EQ(view.CanvasClientRect(), QRect(15, 10, 10, 10));
    EXPECT_EQ(shown.pixel(15, 10), PatternView::pixel(0, 0));
    EXPECT_EQ(shown.pixel(24, 19), PatternView::pixel(9, 9));
    EXPECT_EQ(shown.pixel(0, 0), view.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(shown.pixel(25, 19), view.palette().color(QPalette::Dark).rgb());
}

} // namespace
