#pragma once
// The drawing state a metafile's records change and the drawing operations they call: the
// device context of a metafile player over a QPainter. Records give logical coordinates;
// the canvas maps them through the world transform, the mapping mode and the picture frame
// onto the target image, and keeps every mapped coordinate, pen width and font size within
// bounds so that no record can make the painter work without end. A budget of painted area
// ends playing when a metafile asks for far more drawing than its picture holds.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <vector>

#include "toolkit/metafile/metafile_header.h"

/// The most rectangles a clip region of a record may have; larger regions are ignored.
inline constexpr size_t kMaxMetafileRegionRects = 16384;
/// Region coordinates are clamped to this distance from the origin.
inline constexpr int32_t kMaxMetafileRegionCoordinate = 1 << 24;

/// The colour of a COLORREF (0x00BBGGRR, red in the low byte).
inline QColor MetafileColor(uint32_t value) {
    return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

/// A pen, brush, font or region of the metafile's object table.
struct MetafileObject {
    enum class Type { none, pen, brush, font, region, other };
    Type type = Type::none;
    QColor color = Qt::black;
    /// Pen: line style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none,
    /// 6 inside frame); brush: 0 solid, 1 none, 2 hatched, others are pattern brushes.
    int style = 0;
    /// Pattern brush: the bitmap tiled from the target's origin; a 1-bit pattern (`mono`)
    /// paints its 0 bits in the text colour and its 1 bits in the background colour of the
    /// moment it fills. A pattern brush whose bitmap did not decode paints mid grey.
    QImage pattern;
    bool mono = false;
    /// Region: its area in logical units.
    QRegion region;
    /// Pen width in logical units (0 draws one pixel wide).
    double width = 0;
    int hatch = 0;
    /// Font: height in logical units (negative: character height), escapement in tenths
    /// of a degree, weight 0 to 1000.
    double height = 0;
    int escapement = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    QString face;
};

/// One saved state of the device context.
struct MetafileDcState {
    int map_mode = 1;
    QPointF window_org;
    QPointF viewport_org;
    QSizeF window_ext{1, 1};
    QSizeF viewport_ext{1, 1};
    bool window_ext_set = false;
    QTransform world;
    MetafileObject pen;
    MetafileObject brush;
    MetafileObject font;
    QColor text_color = Qt::black;
    QColor background = Qt::white;
    /// 1 transparent, 2 opaque.
    int background_mode = 2;
    int text_align = 0;
    /// 1 alternate (even-odd), 2 winding.
    int fill_mode = 1;
    QPointF position;
    bool clipped = false;
    QRegion clip;
};

class MetafileCanvas {
  public:
    /// Draws onto `target` (which outlives the canvas) for a metafile with `header`.
    MetafileCanvas(QImage& target, const MetafileHeader& header);
    ~MetafileCanvas();
    MetafileCanvas(const MetafileCanvas&) = delete;
    MetafileCanvas& operator=(const MetafileCanvas&) = delete;

    /// True once the painted-area budget is spent: playing stops.
    bool exhausted() const { return spent_ > budget_; }

    MetafileDcState& state() { return state_; }
    void save();
    /// `level` < 0 goes back that many saved states, > 0 to that saved state (counting from
    /// 1); nothing for a level that was never saved.
    void restore(int level);

    /// The object table: `create_object` puts an object into the first free slot (Windows
    /// metafiles), `set_object` into slot `index` (enhanced metafiles); indexes outside the
    /// table are ignored.
    void set_table_size(size_t size) { table_.assign(size, MetafileObject{}); }
    void create_object(const MetafileObject& object);
    void set_object(uint32_t index, const MetafileObject& object);
    void select_object(uint32_t index);
    /// Selects a stock object (white brush 0 to null pen 8, fonts 10 to 17).
    void select_stock(uint32_t stock);
    void delete_object(uint32_t index);

    void move_to(QPointF p) { state_.position = p; }
    void line_to(QPointF p);
    void polyline(const QPolygonF& points);
    /// Lines from the current position through the points, which becomes the last one.
    void polyline_to(const QPolygonF& points);
    /// Cubic Bézier segments: the first point, then three points per segment; with `to`
    /// the curve starts at the current position and every point is a control or end point.
    void polybezier(const QPolygonF& points, bool to);
    void polygons(const std::vector<QPolygonF>& shapes);
    void rectangle(const QRectF& rect);
    void round_rectangle(const QRectF& rect, QSizeF corner);
    void ellipse(const QRectF& rect);
    /// Text at `at` (or the current position with the update flag of the text alignment),
    /// opaque background behind it when `opaque` or in opaque background mode.
    void text(QPointF at, const QString& text, bool opaque);
    /// A bitmap's `source` part stretched onto `dest` (logical units).
    void bitmap(const QRectF& dest, const QImage& image, QRectF source);
    /// Fills the rectangle with the brush (`colour` null) or with the given colour.
    void fill(const QRectF& rect, const QColor* colour);
    /// A blit without a bitmap: black, white or the brush by its raster operation; other
    /// operations draw nothing.
    void blit_without_bitmap(uint32_t raster_operation, const QRectF& rect);

    void intersect_clip(const QRectF& rect);
    void exclude_clip(const QRectF& rect);
    void reset_clip();
    /// Combines the clip region with a region in logical units (Windows metafiles) or in
    /// the reference device's pixels (enhanced metafiles): 1 intersection, 2 union,
    /// 3 either but not both, 4 the clip region less the region, 5 the region alone.
    /// Other modes do nothing; without a clip region the whole target stands for it.
    void select_clip(const QRegion& region, bool device_units, int mode);
    /// Combines the clip region with the area of the path gathered last (as select_clip),
    /// then forgets the path.
    void select_clip_path(int mode);
    /// Makes the region in slot `index` the clip region; nothing for another object.
    void select_clip_region(uint32_t index);
    /// Moves the clip region by an offset in logical units.
    void offset_clip(QPointF offset);
    /// A region of rectangles with exclusive right and bottom edges, at most
    /// kMaxMetafileRegionRects of them.
    static QRegion RegionOf(const std::vector<QRect>& rects);
    /// Adds the rectangle (left, top) to (right, bottom), edges excluded and coordinates
    /// clamped to kMaxMetafileRegionCoordinate, to `rects` when it is not empty.
    static void AddRegionRect(std::vector<QRect>& rects, int32_t left, int32_t top, int32_t right,
                              int32_t bottom);

    /// Path bracket: between begin and end the shapes are gathered instead of drawn.
    void begin_path();
    void end_path() { in_path_ = false; }
    void close_figure();
    void abort_path();
    /// Fills and/or strokes the gathered path and forgets it.
    void draw_path(bool fill_it, bool stroke_it);

  private:
    QTransform logical_to_target() const;
    /// The reference device's pixels of an enhanced metafile onto the target (identity for
    /// Windows metafiles, whose regions are logical).
    QTransform frame_to_target() const;
    QTransform page_transform() const;
    QPen current_pen() const;
    QBrush current_brush() const;
    /// Maps and bounds a shape; false when it lies too far out to draw.
    bool map_path(const QPainterPath& logical, QPainterPath& mapped) const;
    QPolygonF map_points(const QPolygonF& points) const;
    void paint(const QPainterPath& shape, bool fill_it, bool stroke_it);
    void charge(const QRectF& device_bounds);
    /// Combines the clip region with a region in target pixels (modes of select_clip).
    void combine_clip(const QRegion& target_region, int mode);
    void apply_clip();

    QImage& target_;
    QPainter painter_;
    MetafileHeader header_;
    MetafileDcState state_;
    std::vector<MetafileDcState> saved_;
    std::vector<MetafileObject> table_;
    bool in_path_ = false;
    QPainterPath path_;
    double budget_ = 0;
    double spent_ = 0;
};
