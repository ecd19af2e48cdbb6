/*
 * Keeps an off-screen copy of the canvas and brings it to the window in two separate stages.
 * Changed document rectangles are collected, rendered into the buffer by the virtual RenderRect
 * and turned into client repaints; paintEvent later copies only the exposed part from the buffer
 * through OnDraw. Zoom, centring offset, scroll position and zoomed size together define the
 * mapping between document and client, so a change of zoom or buffer must be followed by
 * OnInitialUpdate before coordinates are converted again.
 */
#include "composer/canvas/com_view.h"
#include "composer/canvas/qt_rect.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "composer/document/com_dib.h"
#include "composer/document/com_quad.h"
#include "platform/drawing/screen_depth.h"
#include "toolkit/v_image_handle.h"

namespace {

// Rounds up for a positive divisor: 7 by 2 gives (7 + 1) / 2 = 4. A negative value needs no
// correction because C++ division truncates toward zero, so -7 by 2 gives -3.
int32_t ceil_div(int32_t value, int32_t divisor) {
    return value >= 0 ? (value + divisor - 1) / divisor : value / divisor;
}

/// The part of `surface` under `area`, as a surface of its own: pixels outside it are
/// skipped by every block transfer, which makes it a clip.
platform::Surface sub_surface(const platform::Surface& surface, const QRect& area) {
    // The stride counts bytes while the pointer steps over 32-bit pixels, hence the division by 4.
    // The full stride is kept so that each row of the narrower surface still starts one whole row
    // of the parent further on.
    return {surface.pixels + int64_t(area.top()) * (surface.stride / 4) + area.left(), area.width(),
            area.height(), surface.stride};
}

} // namespace

// At 1:1 both rectangles are the area itself. Below it, each zoomed pixel takes a block of buffer
// pixels: at zoom 6, a left of 5 and a width of 3 become 10 and 6.
CanvasBlit PlanCanvasBlit(int32_t zoom, const RECT& area) {
    const int32_t w = area.right - area.left, h = area.bottom - area.top;
    if (zoom == kActualSize) return {area, area};
    if (zoom < kActualSize)
        return {area, MakeRect(area.left * 12 / zoom, area.top * 12 / zoom, w * 12 / zoom,
                               h * 12 / zoom)};
    const int32_t k = zoom / kActualSize;
    // The left edge rounds down and the right edge up, so partly covered buffer pixels are copied
    // whole. At zoom 24 an area from 3 to 7 gives sx = 1 and sw = 4 - 1 = 3, which lands on 2 to
    // 8.
    const int32_t sx = area.left * 12 / zoom, sy = area.top * 12 / zoom;
    const int32_t sw = ceil_div(area.right, k) - sx, sh = ceil_div(area.bottom, k) - sy;
    return {MakeRect(sx * zoom / 12, sy * zoom / 12, sw * zoom / 12, sh * zoom / 12),
            MakeRect(sx, sy, sw, sh)};
}

CComView::CComView(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
}

// Members would be destroyed in reverse order of declaration, the section before the image that
// lies over its pixels; FreeBuffer imposes the opposite order.
CComView::~CComView() {
    FreeBuffer();
}

// The old buffer goes first and the new parts stay in locals until each of them exists, so a
// failure leaves no half-made set behind. Since buffer_ is built on the section's bits, whatever
// is rendered into it is what OnDraw copies from the section.
bool CComView::CreateBuffer(int32_t width, int32_t height, bool centred) {
    FreeBuffer();
    auto header = std::make_unique<BITMAPINFOHEADER>();
    *header = BITMAPINFOHEADER{};
    header->biSize = 40;
    header->biWidth = width;
    // A negative height marks a top-down bitmap, whose first row in memory is the top one.
    header->biHeight = -height;
    header->biPlanes = 1;
    header->biBitCount = 32;
    header->biCompression = BI_RGB;
    display_depth_ = platform::ScreenBitsPerPixel();
    if (width <= 0 || height <= 0) return false;
    auto section = platform::DibSection::Create(width, -height, 32, 0, nullptr);
    auto buffer = std::make_unique<CComDib>();
    if (!section || !buffer->CreateImage(width, height, section->bits())) return false;
    header_ = std::move(header);
    section_ = std::move(section);
    buffer_ = std::move(buffer);
    // The product is formed in 64 bits before dividing, and fractions are dropped: 1000 pixels at
    // zoom 6 give 500, 5 pixels at zoom 4 give 1.
    zoomed_width_ = int32_t(int64_t(width) * zoom_ / kActualSize);
    zoomed_height_ = int32_t(int64_t(height) * zoom_ / kActualSize);
    centred_ = centred;
    if (centred_) Recenter();
    return true;
}

void CComView::FreeBuffer() {
    buffer_.reset(); // the object's image lies over the section's pixels: free it first
    section_.reset();
    header_.reset();
    dirty_.Clear();
}

// An 800 pixel window with a 500 pixel canvas gets an offset of 150. On such an axis the scroll
// range is 0 to 0, so once the layout is up to date an axis has either an offset or a scroll
// position, not both.
void CComView::Recenter() {
    const QSize client = viewport()->size();
    x_offset_ = zoomed_width_ < client.width() ? (client.width() - zoomed_width_) / 2 : 0;
    y_offset_ = zoomed_height_ < client.height() ? (client.height() - zoomed_height_) / 2 : 0;
}

// Only the level changes here. The zoomed size, offsets and scroll ranges still belong to the old
// zoom until OnInitialUpdate has run.
void CComView::SetZoom(int32_t zoom) {
    if (IsZoomLevel(zoom)) zoom_ = zoom;
}

dPoint CComView::GetScrollPosition() const {
    return dPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// The result is a snapshot by value, so one kept across a scroll, resize or zoom change is out of
// date.
ViewCoordinates CComView::Coordinates() const {
    const dPoint scroll = GetScrollPosition();
    return ViewCoordinates{zoom_, x_offset_, y_offset_, scroll.x, scroll.y};
}

void CComView::DocToClientQuad(CComQuad& quad) const {
    Coordinates().DocToClientQuad(quad);
}

void CComView::ClientToDocQuad(CComQuad& quad) const {
    Coordinates().ClientToDocQuad(quad);
}

// Null is ignored here, unlike in RenderRect, where it stands for the whole canvas.
void CComView::InvalidateDocRect(const RECT* rect) {
    if (rect) dirty_.Add(*rect);
}

void CComView::FlushDirty() {
    const QRect client = viewport()->rect();
    RECT rect;
    while (dirty_.PopHead(rect)) {
        // Rendering needs document coordinates, and the conversion on the next line overwrites the
        // rectangle in place, so this call has to come first.
        RenderRect(&rect);
        DocToClientRect(rect);
        const int margin = DirtyMargin();
        // A rectangle scrolled out of the window becomes empty here and causes no repaint, yet its
        // pixels in the buffer are already current for when it scrolls into view.
        InvalidateClient(to_qrect(rect).adjusted(-margin, -margin, margin, margin) & client);
    }
}

void CComView::RedrawAll() {
    RenderRect(nullptr);
    InvalidateClient(viewport()->rect());
    dirty_.Clear();
}

void CComView::RenderRect(const RECT*) {}

void CComView::OnUpdate(platform::CView*, intptr_t, platform::CObject*) {}

// The zoomed size is computed first because both the scroll ranges and the centring are derived
// from it.
void CComView::OnInitialUpdate() {
    if (!buffer_) return;
    const dSize size = buffer_->GetSize();
    zoomed_width_ = int32_t(int64_t(size.w) * zoom_ / kActualSize);
    zoomed_height_ = int32_t(int64_t(size.h) * zoom_ / kActualSize);
    update_scroll_ranges();
    if (centred_) Recenter();
    viewport()->update();
}

QRect CComView::CanvasClientRect() const {
    const dPoint scroll = GetScrollPosition();
    return QRect(x_offset_ - scroll.x, y_offset_ - scroll.y, zoomed_width_, zoomed_height_);
}

// A zoomed point appears at zoomed + offset - scroll, and this solves for the scroll value.
// Document x 100 at zoom 24 is 200 zoomed; to show it at client x 50 without an offset, the bar
// goes to 150. The scroll bars clamp values outside their range.
void CComView::ScrollDocPointTo(dPoint doc, QPoint client) {
    ScalePoint(doc);
    horizontalScrollBar()->setValue(doc.x + x_offset_ - client.x());
    verticalScrollBar()->setValue(doc.y + y_offset_ - client.y());
}

void CComView::ZoomAround(int32_t zoom, QPoint anchor) {
    dPoint doc(anchor.x(), anchor.y());
    // The anchor must be converted while the old zoom, offsets and scroll position still apply;
    // after SetZoom it would name another document point.
    ClientToDocPoint(doc);
    SetZoom(zoom);
    // This view's layout only: a derived view's initial update starts over at actual size.
    CComView::OnInitialUpdate();
    // Scrolling comes after the layout, since the bars would otherwise clamp to the ranges of the
    // old zoom.
    ScrollDocPointTo(doc, anchor);
}

void CComView::OnDraw(const platform::Surface& screen, const QRect& paint_rect) {
    if (!buffer_ || !header_ || !section_ || !screen.pixels) return;
    const dPoint scroll = GetScrollPosition();
    // These turn client into zoomed coordinates. With a scroll of 100 and no offset, client x 20
    // is zoomed x 120; if the clip starts at 20, dx below is -100 - 20 = -120, which puts that
    // pixel at 0 of the clipped surface.
    const int32_t to_zoomed_x = scroll.x - x_offset_, to_zoomed_y = scroll.y - y_offset_;
    const QRect area = paint_rect.translated(to_zoomed_x, to_zoomed_y) &
                       QRect(0, 0, zoomed_width_, zoomed_height_);
    const QRect clip =
        area.translated(-to_zoomed_x, -to_zoomed_y) & QRect(0, 0, screen.width, screen.height);
    if (area.isEmpty() || clip.isEmpty()) return;
    // Zoomed coordinates to those of the clipped surface.
    const int32_t dx = -to_zoomed_x - clip.left(), dy = -to_zoomed_y - clip.top();
    // Above 1:1 the planned destination may overshoot the area, and drawing on the clipped surface
    // cuts the excess off.
    platform::DeviceContext target(sub_surface(screen, clip));
    if (display_depth_ > 0 && display_depth_ <= 8) {
        draw_through_palette(target, area.translated(dx, dy), dx, dy);
        return;
    }
    // QRect's right and bottom are the last pixels inside, while RECT's are exclusive, hence the +
    // 1.
    const CanvasBlit blit =
        PlanCanvasBlit(zoom_, RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    platform::DeviceContext memory;
    memory.SelectObject(section_.get());
    const RECT& d = blit.destination;
    const RECT& s = blit.source;
    if (zoom_ == kActualSize)
        target.BitBlt(d.left + dx, d.top + dy, d.right - d.left, d.bottom - d.top, &memory, s.left,
                      s.top, platform::kSrcCopy);
    else
        target.StretchBlt(d.left + dx, d.top + dy, d.right - d.left, d.bottom - d.top, &memory,
                          s.left, s.top, s.right - s.left, s.bottom - s.top, platform::kSrcCopy);
    // The section belongs to the view and outlives this local context, so it is deselected before
    // the context goes away.
    memory.SelectObject(nullptr);
}

void CComView::draw_through_palette(platform::DeviceContext& target, const QRect& area,
                                    int32_t origin_x, int32_t origin_y) {
    dDirectImage* image = buffer_->GetImage(kShownImage);
    vImageHandle handle;
    if (!image || !handle.set_image(image, 0, 0, 0, image->width(), image->height())) return;
    const float scale = GetScale();
    // The source offset is relative to the area: with an origin of -120 and an area starting at 0,
    // it is -120, so drawing begins 120 zoomed pixels into the canvas.
    handle.loader_to_change()->draw_scaled(&target, area.left(), area.top(), area.right() + 1,
                                           area.bottom() + 1, origin_x - area.left(),
                                           origin_y - area.top(), true, scale, scale, nullptr);
    // The buffer keeps its image: the handle only borrowed it.
    handle.loader_to_change()->detach_image();
}

// The surround is filled directly on the viewport, whereas the canvas part is composed in screen_
// and then copied in one step.
void CComView::paintEvent(QPaintEvent* event) {
    if (!buffer_) return;
    QPainter painter(viewport());
    const QRect canvas = CanvasClientRect();
    // The canvas itself is never erased, so it does not flicker.
    painter.setClipRegion(QRegion(event->rect()).subtracted(QRegion(canvas)));
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    painter.setClipping(false);
    const QRect part = event->rect() & canvas;
    if (part.isEmpty()) return;
    // The image is replaced only when the window size changes. Its old content is not cleared,
    // which is why just the part drawn in this event is copied out at the end.
    if (screen_.size() != viewport()->size())
        screen_ = QImage(viewport()->size(), QImage::Format_ARGB32);
    const platform::Surface surface{reinterpret_cast<uint32_t*>(screen_.bits()), screen_.width(),
                                    screen_.height(), int(screen_.bytesPerLine())};
    OnDraw(surface, part);
    painter.drawImage(part.topLeft(), screen_, part);
}

void CComView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    update_scroll_ranges();
    if (centred_) Recenter();
}

// The deltas are not used: the whole viewport is repainted from the buffer at the new scroll
// position, and nothing is rendered again.
void CComView::scrollContentsBy(int, int) {
    viewport()->update();
}

void CComView::InvalidateClient(const QRect& rect) {
    if (!rect.isEmpty()) viewport()->update(rect);
}

// A 1000 pixel canvas in an 800 pixel window scrolls from 0 to 200; one that fits gets 0 to 0. The
// lower limit of 1 keeps the steps usable in a tiny window, where a width of 6 would give a single
// step of 0.
void CComView::update_scroll_ranges() {
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, zoomed_width_ - client.width()));
    horizontalScrollBar()->setPageStep(std::max(1, client.width()));
    horizontalScrollBar()->setSingleStep(std::max(1, client.width() / 10));
    verticalScrollBar()->setRange(0, std::max(0, zoomed_height_ - client.height()));
    verticalScrollBar()->setPageStep(std::max(1, client.height()));
    verticalScrollBar()->setSingleStep(std::max(1, client.height() / 10));
}
