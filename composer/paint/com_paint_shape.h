#pragma once
// The shapes of the paint tool: a straight line, a rectangle (plain or round) and an
// ellipse, each as an outline, an outline with its inside, or the inside alone. While the
// user drags, a shape draws an inverting one-pixel rubber band; at the release it is
// rasterised once into an image that the paint engine stamps into the picture.
//
// Shapes are drawn with Qt's raster painter without antialiasing, on a coverage mask that
// covers only the part of the shape's bounds inside the clip.

#include <cstdint>
#include <memory>

#include "composer/paint/paint_settings.h"
#include "core/model/dib_types.h"

class QPainter;
class QRect;
class dDirectImage;

/// How a shape is coloured.
enum ComShapeMode : int32_t {
    kShapeOutline = 0,
    kShapeOutlineAndInside = 1,
    kShapeInside = 2,
};

class CComPaintShape {
  public:
    /// The shape from the press: both points at the pressed point.
    CComPaintShape(const CComPaintSettings& settings, bool round, int32_t mode);
    virtual ~CComPaintShape() = default;
    CComPaintShape(const CComPaintShape&) = delete;
    CComPaintShape& operator=(const CComPaintShape&) = delete;

    /// The bounds hold the two points with a margin of ceil(pen width / 2) + 5.
    virtual void UpdateBounds();
    /// Draws the outline in white, in coordinates relative to the bounds.
    virtual void DrawOutline(QPainter& painter) const;
    /// Draws the inside in white, in coordinates relative to the bounds.
    virtual void DrawFill(QPainter& painter) const;
    /// Draws the one-pixel rubber band between two points with the painter's pen, which
    /// the caller sets to invert what lies under it.
    virtual void DrawRubberBand(QPainter& painter, int32_t x1, int32_t y1, int32_t x2,
                                int32_t y2) const = 0;
    /// Stores the release point and updates the bounds.
    void SetEndPoint(int32_t x, int32_t y);

    /// The part of the shape inside `clip` (document coordinates) as a new image owned by
    /// the caller, its document rectangle in `out`; null when nothing of it lies inside the
    /// clip or the image cannot be made.
    dDirectImage* Render(const RECT& clip, RECT& out) const;

    /// Left, top, width and height in document pixels.
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t pen_width = 0;
    int32_t transparency = 0;
    int32_t alpha = 0;
    bool round = false;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint32_t colour1 = 0;
    uint32_t colour2 = 0;
    int32_t mode = kShapeOutline;

  protected:
    /// The rectangle between the two points relative to the bounds, pixel edges on the
    /// points' pixel centres.
    QRect relative_rect() const;
    /// A white pen of the pen width for outlines.
    void set_outline_pen(QPainter& painter) const;
    /// A white brush and no pen for insides.
    static void set_fill_brush(QPainter& painter);
};

class CComLineShape : public CComPaintShape {
  public:
    explicit CComLineShape(const CComPaintSettings& settings);
    void DrawOutline(QPainter& painter) const override;
    void DrawFill(QPainter&) const override {}
    void DrawRubberBand(QPainter& painter, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2) const override;
};

class CComRectShape : public CComPaintShape {
  public:
    CComRectShape(const CComPaintSettings& settings, bool round, int32_t mode);
    void DrawOutline(QPainter& painter) const override;
    void DrawFill(QPainter& painter) const override;
    void DrawRubberBand(QPainter& painter, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2) const override;
};

class CComEllipseShape : public CComPaintShape {
  public:
    CComEllipseShape(const CComPaintSettings& settings, int32_t mode);
    void DrawOutline(QPainter& painter) const override;
    void DrawFill(QPainter& painter) const override;
    void DrawRubberBand(QPainter& painter, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2) const override;
};

/// The shape of a shape type (8..17) at the settings' point; null for any other type.
std::unique_ptr<CComPaintShape> CreatePaintShape(const CComPaintSettings& settings);
/// The corner size of a round rectangle between two points: the smaller of a quarter of
/// its width and a quarter of its height.
int32_t RoundCorner(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
