#pragma once
// The scrolling view that shows a canvas. It owns an off-screen 32-bit buffer the size of
// the canvas, keeps a zoom in twelfths, centres the canvas when it is smaller than the
// window and converts between document, zoomed and client coordinates. Changed document
// rectangles are collected in a dirty list; only those are rendered into the buffer again
// (`RenderRect`, which derived views fill) and only their client images are repainted.

#include <QAbstractScrollArea>
#include <QImage>

#include <cstdint>
#include <memory>

#include "composer/canvas/dirty_list.h"
#include "composer/canvas/view_coordinates.h"
#include "core/model/dib_types.h"
#include "platform/documents/document.h"
#include "platform/drawing/device_context.h"
#include "platform/drawing/dib_section.h"

class CComDib;
class CComQuad;

/// Which block of the buffer a repaint copies, and where to, in zoomed coordinates.
struct CanvasBlit {
    RECT destination; ///< left, top, right, bottom
    RECT source;      ///< in buffer pixels
};

/// The copy that repaints `area` (zoomed coordinates, inside the canvas) at `zoom`. Above
/// 1:1 whole buffer pixels are copied, aligned to the zoomed pixel grid, so the destination
/// may reach a little outside `area`.
CanvasBlit PlanCanvasBlit(int32_t zoom, const RECT& area);

class CComView : public QAbstractScrollArea, public platform::CView {
  public:
    explicit CComView(QWidget* parent = nullptr);
    ~CComView() override;

    /// Makes a new top-down 32-bit buffer of width x height canvas pixels, freeing the old
    /// one; false, with no buffer left, for an empty size or a failure.
    bool CreateBuffer(int32_t width, int32_t height, bool centred);
    /// Frees the buffer and empties the dirty list.
    void FreeBuffer();
    /// The canvas offset in the client area: half the spare room when the zoomed canvas is
    /// smaller than the window, else 0, on each axis.
    void Recenter();

    /// The buffer as a canvas object over the DIB section's pixels; null without a buffer.
    CComDib* GetBufferObject() const { return buffer_.get(); }
    const platform::DibSection* GetBufferSection() const { return section_.get(); }
    const BITMAPINFOHEADER* GetBufferHeader() const { return header_.get(); }

    int32_t GetZoom() const { return zoom_; }
    /// Stores a zoom level (other values are ignored); the caller follows with
    /// `OnInitialUpdate`.
    void SetZoom(int32_t zoom);
    int32_t GetXOffset() const { return x_offset_; }
    int32_t GetYOffset() const { return y_offset_; }
    int32_t GetZoomedWidth() const { return zoomed_width_; }
    int32_t GetZoomedHeight() const { return zoomed_height_; }
    /// Bits per pixel of the screen when the buffer was made; -1 before.
    int32_t GetDisplayDepth() const { return display_depth_; }
    /// The scroll position in zoomed pixels.
    dPoint GetScrollPosition() const;

    /// The current conversion state (zoom, offset, scroll position).
    ViewCoordinates Coordinates() const;
    float GetScale() const { return Coordinates().GetScale(); }
    void ScalePoint(dPoint& point) const { Coordinates().ScalePoint(point); }
    void DocToClientPoint(dPoint& point) const { Coordinates().DocToClientPoint(point); }
    void DocToLogicalPoint(dPoint& point) const { Coordinates().DocToLogicalPoint(point); }
    void ClientToDocPoint(dPoint& point) const { Coordinates().ClientToDocPoint(point); }
    void LogicalToDocPoint(dPoint& point) const { Coordinates().LogicalToDocPoint(point); }
    void DocToClientRect(RECT& rect) const { Coordinates().DocToClientRect(rect); }
    void ClientToDocRect(RECT& rect) const { Coordinates().ClientToDocRect(rect); }
    void DocToClientQuad(CComQuad& quad) const;
    void ClientToDocQuad(CComQuad& quad) const;

    /// Records a changed document rectangle; nothing is drawn yet.
    virtual void InvalidateDocRect(const RECT* rect);
    /// Renders every recorded rectangle into the buffer and repaints its client image.
    virtual void FlushDirty();
    /// How far each dirty area's client rectangle is grown before it is repainted, for
    /// what a view draws around its objects.
    virtual int DirtyMargin() const { return 0; }
    /// Renders the whole canvas, repaints the whole window and forgets the dirty list.
    virtual void RedrawAll();
    /// Draws a document rectangle (null: the whole canvas) into the buffer; the base view
    /// draws nothing.
    virtual void RenderRect(const RECT* rect);
    void EmptyDirty() { dirty_.Clear(); }
    const DirtyList& GetDirtyList() const { return dirty_; }

    /// Takes the buffer's size, sets the scroll range to the zoomed size, recentres and
    /// repaints; also run after every zoom change. Nothing happens without a buffer.
    virtual void OnInitialUpdate();
    /// Copies the part of the buffer under `paint_rect` (client coordinates) to the same
    /// place of `screen`, a surface the size of the client area; on a palette screen the
    /// toolkit's image handle draws it dithered. Nothing is drawn without a buffer.
    void OnDraw(const platform::Surface& screen, const QRect& paint_rect);

    /// The base view ignores document changes.
    void OnUpdate(platform::CView* sender, intptr_t hint, platform::CObject* object) override;

    /// The canvas as it lies in the client area.
    QRect CanvasClientRect() const;
    /// Scrolls so that the document point lies at `client` in the client area, as far as
    /// the scroll range allows.
    void ScrollDocPointTo(dPoint doc, QPoint client);
    /// Sets a zoom level and lays the view out again, keeping the document point under
    /// `anchor` (client coordinates) where it was.
    void ZoomAround(int32_t zoom, QPoint anchor);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    /// Marks a client rectangle for repainting, without erasing.
    void InvalidateClient(const QRect& rect);

  private:
    void update_scroll_ranges();
    /// The repaint of a palette screen: the toolkit draws the buffer image scaled and
    /// dithered to the display palette, with the zoomed origin at (origin_x, origin_y).
    void draw_through_palette(platform::DeviceContext& target, const QRect& area, int32_t origin_x,
                              int32_t origin_y);

    std::unique_ptr<CComDib> buffer_;
    std::unique_ptr<platform::DibSection> section_;
    std::unique_ptr<BITMAPINFOHEADER> header_;
    int32_t display_depth_ = -1;
    bool centred_ = false;
    int32_t x_offset_ = 0;
    int32_t y_offset_ = 0;
    int32_t zoomed_width_ = 0;
    int32_t zoomed_height_ = 0;
    int32_t zoom_ = kActualSize;
    DirtyList dirty_;
    /// The screen image a repaint is composed in; kept between repaints.
    QImage screen_;
};
