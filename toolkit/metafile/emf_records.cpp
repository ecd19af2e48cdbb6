// The records of enhanced metafiles: a 32-bit type and a 32-bit size in bytes (a multiple
// of 4, header included), then 32-bit parameters; offsets inside a record count from its
// start.
#include <QPolygonF>
#include <QString>
#include <QTransform>

#include <vector>

#include "toolkit/metafile/metafile_bytes.h"
#include "toolkit/metafile/metafile_canvas.h"
#include "toolkit/metafile/metafile_dib.h"
#include "toolkit/metafile/metafile_player.h"

namespace {

// Turns the records of an enhanced metafile into calls on a MetafileCanvas. PlayEnhancedRecords
// sizes the canvas's object table from the header, then walks the records, cuts each into a Record
// of its own and hands it to play_record, which either sets the device context state directly or
// passes the record to a helper for its shape. Helpers read fields by byte offset from the
// record's start, so the first parameter is at 8. State, object slots, clip and path live in the
// canvas and carry over from one record to the next, so records must be played in file order.
// Counts and offsets from the data are checked against the record before points, characters,
// rectangles or bitmaps are read through them.
enum EmfType : uint32_t {
    kHeader = 1,
    kPolyBezier = 2,
    kPolygon = 3,
    kPolyline = 4,
    kPolyBezierTo = 5,
    kPolylineTo = 6,
    kPolyPolyline = 7,
    kPolyPolygon = 8,
    kSetWindowExtEx = 9,
    kSetWindowOrgEx = 10,
    kSetViewportExtEx = 11,
    kSetViewportOrgEx = 12,
    kEof = 14,
    kSetMapMode = 17,
    kSetBkMode = 18,
    kSetPolyFillMode = 19,
    kSetTextAlign = 22,
    kSetTextColor = 24,
    kSetBkColor = 25,
    kOffsetClipRgn = 26,
    kMoveToEx = 27,
    kExcludeClipRect = 29,
    kIntersectClipRect = 30,
    kSaveDc = 33,
    kRestoreDc = 34,
    kSetWorldTransform = 35,
    kModifyWorldTransform = 36,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrushIndirect = 39,
    kDeleteObject = 40,
    kEllipse = 42,
    kRectangle = 43,
    kRoundRect = 44,
    kLineTo = 54,
    kBeginPath = 59,
    kEndPath = 60,
    kCloseFigure = 61,
    kFillPath = 62,
    kStrokeAndFillPath = 63,
    kStrokePath = 64,
    kSelectClipPath = 67,
    kAbortPath = 68,
    kExtSelectClipRgn = 75,
    kBitBlt = 76,
    kStretchBlt = 77,
    kStretchDiBits = 81,
    kExtCreateFontIndirectW = 82,
    kExtTextOutW = 84,
    kPolyBezier16 = 85,
    kPolygon16 = 86,
    kPolyline16 = 87,
    kPolyBezierTo16 = 88,
    kPolylineTo16 = 89,
    kPolyPolyline16 = 90,
    kPolyPolygon16 = 91,
    kCreateMonoBrush = 93,
    kCreateDibPatternBrushPt = 94,
    kExtCreatePen = 95,
};

/// One record, type and size included.
struct Record {
    MetafileBytes bytes;
    // The result of the read is not checked: v starts at 0, so a field the reader does not fill
    // comes out as 0. Code that must tell a missing field from a zero has to ask bytes itself.
    int32_t i(size_t offset) const {
        int32_t v = 0;
        bytes.i32(offset, v);
        return v;
    }
    uint32_t u(size_t offset) const {
        uint32_t v = 0;
        bytes.u32(offset, v);
        return v;
    }
    // The four fields are two corners (left, top, right, bottom), unlike the blit records, which
    // give a corner and a size.
    QRectF box(size_t offset) const {
        return QRectF(QPointF(i(offset), i(offset + 4)), QPointF(i(offset + 8), i(offset + 12)));
    }
};

/// `count` points from `offset`, 16-bit or 32-bit pairs; false when they do not fit.
bool read_points(const Record& r, size_t offset, size_t count, bool small, QPolygonF& out) {
    const size_t size = small ? 4 : 8;
    // The count is compared by division first, so that count * size cannot overflow in the second
    // test. With 16-bit pairs, a 36-byte record with points from 28 holds 2 of them: 2 is within
    // 36 / 4 = 9, and 28 + 8 ends exactly at 36. On failure out is left as it was.
    if (count > r.bytes.size() / size || !r.bytes.has(offset, count * size)) return false;
    out.clear();
    out.reserve(qsizetype(count));
    for (size_t k = 0; k < count; ++k) {
        if (small) {
            int16_t x = 0, y = 0;
            r.bytes.i16(offset + 4 * k, x);
            r.bytes.i16(offset + 4 * k + 2, y);
            out.append(QPointF(x, y));
        } else {
            out.append(QPointF(r.i(offset + 8 * k), r.i(offset + 8 * k + 4)));
        }
    }
    return true;
}

/// Poly records: bounds, count, points.
void play_poly(MetafileCanvas& canvas, const Record& r, uint32_t type, bool small) {
    QPolygonF points;
    // The bounds fill bytes 8 to 23 and are not used; the count is at 24 and the points follow at
    // 28. A count too large for the record drops the whole shape rather than drawing part of it.
    if (!read_points(r, 28, r.u(24), small, points)) return;
    switch (type) {
    case kPolyBezier:
    case kPolyBezier16:
        canvas.polybezier(points, false);
        break;
    case kPolyBezierTo:
    case kPolyBezierTo16:
        canvas.polybezier(points, true);
        break;
    case kPolygon:
    case kPolygon16:
        canvas.polygons({points});
        break;
    case kPolyline:
    case kPolyline16:
        canvas.polyline(points);
        break;
    // Only the two polyline-to types are left here, as play_record sends no others. A new poly
    // type needs its own case, or it would be drawn as one of these.
    default:
        canvas.polyline_to(points);
        break;
    }
}

/// Poly-poly records: bounds, number of shapes, total points, the counts, the points.
void play_poly_poly(MetafileCanvas& canvas, const Record& r, bool fill, bool small) {
    const uint32_t shapes = r.u(24);
    const uint32_t total = r.u(28);
    // Bounds the number of shapes before the loop, so that each count read below lies inside the
    // record.
    if (shapes > r.bytes.size() / 4 || !r.bytes.has(32, size_t(shapes) * 4)) return;
    size_t offset = 32 + size_t(shapes) * 4;
    // 64 bits wide, so that a sum of 32-bit counts cannot wrap round and slip under total.
    uint64_t used = 0;
    std::vector<QPolygonF> all;
    for (uint32_t k = 0; k < shapes; ++k) {
        const uint32_t n = r.u(32 + 4 * size_t(k));
        used += n;
        QPolygonF points;
        // Nothing has been drawn yet, so one bad shape drops the whole record. With 16-bit points
        // and counts of 3 and 4, the points start at 40 and the second shape at 52; a stated total
        // of 6 stops at the second shape, since 7 > 6. A total larger than the sum is accepted.
        if (used > total || !read_points(r, offset, n, small, points)) return;
        offset += size_t(n) * (small ? 4 : 8);
        all.push_back(points);
    }
    // The polygons go to the canvas in one call, as a single figure whose shapes can be filled
    // together; the polylines have no such tie and are drawn one by one.
    if (fill) {
        canvas.polygons(all);
    } else {
        for (const QPolygonF& points : all)
            canvas.polyline(points);
    }
}

/// A bitmap of the record: its BITMAPINFO and its rows at the given offsets and sizes.
QImage record_bitmap(const Record& r, size_t info_field) {
    // Four fields in a row: offset and size of the BITMAPINFO, then offset and size of the rows.
    // The offsets count from the start of the record, which is why r.bytes is cut directly.
    const uint32_t off_info = r.u(info_field), size_info = r.u(info_field + 4);
    const uint32_t off_bits = r.u(info_field + 8), size_bits = r.u(info_field + 12);
    // 40 bytes is the size of a BITMAPINFOHEADER, the least accepted here. A record without a
    // bitmap, with sizes of 0, ends here too, and callers see a null image.
    if (size_info < 40 || !r.bytes.has(off_info, size_info) || !r.bytes.has(off_bits, size_bits))
        return QImage();
    return DecodeMetafileDib(r.bytes.sub(off_info, size_info), r.bytes.sub(off_bits, size_bits));
}

void play_blit(MetafileCanvas& canvas, const Record& r, bool stretch) {
    // Bounds, xDest, yDest, cxDest, cyDest, rop, xSrc, ySrc, source transform (24 bytes),
    // background colour, usage, then the bitmap fields; StretchBlt ends with cxSrc, cySrc.
    const QRectF dest(r.i(24), r.i(28), r.i(32), r.i(36));
    // The raster operation is passed on only when there is no image to draw.
    const uint32_t rop = r.u(40);
    // The fields before it add up to 84: the destination ends at 40, rop at 44, the source corner
    // at 52, its transform at 76, and colour and usage take 8 more. The bitmap fields end at 100,
    // where StretchBlt's source size begins.
    const QImage image = record_bitmap(r, 84);
    // Reached by blits that carry no bitmap, and also by those whose bitmap is out of range or
    // cannot be decoded.
    if (image.isNull()) {
        canvas.blit_without_bitmap(rop, dest);
        return;
    }
    // BitBlt has no source size of its own: it copies one to one, so the destination's size is
    // used.
    const double sw = stretch ? r.i(100) : dest.width();
    const double sh = stretch ? r.i(104) : dest.height();
    canvas.bitmap(dest, image, QRectF(r.i(44), r.i(48), sw, sh));
}

void play_stretch_dibits(MetafileCanvas& canvas, const Record& r) {
    // Bounds, xDest, yDest, xSrc, ySrc, cxSrc, cySrc, the bitmap fields, usage, rop,
    // cxDest, cyDest.
    const QImage image = record_bitmap(r, 48);
    // The destination is split in the record: its corner is at 24 and its size at 72, after the
    // source and bitmap fields.
    const QRectF dest(r.i(24), r.i(28), r.i(72), r.i(76));
    // The source rectangle counts its rows from the bottom of the bitmap.
    const double sh = r.i(44);
    // Turns the bottom-up row into the top-down one of the image: with 100 rows, ySrc 10 and a
    // height of 30, the source begins at row 100 - 10 - 30 = 60.
    const QRectF source(r.i(32), double(image.height()) - r.i(36) - sh, r.i(40), sh);
    canvas.bitmap(dest, image, source);
}

void play_text(MetafileCanvas& canvas, const Record& r) {
    // Bounds, graphics mode, scales, then the text: reference point, count, offset of the
    // characters, options, rectangle, offset of the spacing.
    const QPointF at(r.i(36), r.i(40));
    const uint32_t count = r.u(44), offset = r.u(48), options = r.u(52);
    // Checked before the string is allocated, so that a false count cannot ask for more characters
    // than the record could hold.
    if (count > r.bytes.size() / 2 || !r.bytes.has(offset, size_t(count) * 2)) return;
    // The rectangle is filled before the text is drawn, or it would cover the characters.
    if (options & 0x0002) canvas.fill(r.box(56), &canvas.state().background);
    std::u16string chars(count, u'\0');
    for (uint32_t k = 0; k < count; ++k) {
        uint16_t c = 0;
        r.bytes.u16(offset + 2 * size_t(k), c);
        chars[k] = char16_t(c);
    }
    canvas.text(at, QString::fromStdU16String(chars), false);
}

/// CREATEDIBPATTERNBRUSHPT and CREATEMONOBRUSH: the brush's slot, the colour usage, then
/// the bitmap fields. A mono brush's 1-bit bitmap takes the device context's colours; a
/// DIB pattern brings its own.
MetafileObject pattern_brush(const Record& r, bool mono) {
    MetafileObject o;
    o.type = MetafileObject::Type::brush;
    o.style = 3;
    // Style and colour are set before the bitmap is looked at: if it is refused, the brush is
    // still returned, with an empty pattern and this grey, and its slot is still filled.
    o.color = Qt::gray;
    const uint32_t off_info = r.u(16), size_info = r.u(20);
    const uint32_t off_bits = r.u(24), size_bits = r.u(28);
    if (size_info >= 40 && r.bytes.has(off_info, size_info) && r.bytes.has(off_bits, size_bits)) {
        const MetafileBytes info = r.bytes.sub(off_info, size_info);
        const MetafileBytes bits = r.bytes.sub(off_bits, size_bits);
        if (mono) o.pattern = DecodeMetafileMonoDib(info, bits);
        // Must be set before the fallback below: mono is true only when the mono decoding gave the
        // pattern. A mono brush whose bitmap that decoder does not take becomes an ordinary
        // pattern with its own colours.
        o.mono = !o.pattern.isNull();
        if (o.pattern.isNull()) o.pattern = DecodeMetafileDib(info, bits);
    }
    return o;
}

/// EXTSELECTCLIPREGION: the region's byte count, the mode, then the region: a header
/// (its size, type, rectangle count, byte count, bounds) and the rectangles, in the
/// reference device's pixels. A copy without a region resets the clip region.
void select_clip_region(MetafileCanvas& canvas, const Record& r) {
    const uint32_t size = r.u(8), mode = r.u(12);
    if (size == 0) {
        // Mode 5 is the copy. Any other mode without a region leaves the clip as it is.
        if (mode == 5) canvas.reset_clip();
        return;
    }
    const uint32_t header = r.u(16), count = r.u(24);
    // The order matters: header > size is ruled out before size - header is taken, which would
    // wrap round in unsigned numbers. A region of 64 bytes with a 32-byte header has room for (64
    // - 32) / 16 = 2 rectangles. The last test makes sure the record really holds the stated
    // bytes.
    if (header < 32 || header > size || count > (size - header) / 16 ||
        count > kMaxMetafileRegionRects || !r.bytes.has(16, size))
        return;
    std::vector<QRect> rects;
    rects.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        // The header's own stated size is used, not 32, so that a longer header is stepped over.
        const size_t at = 16 + size_t(header) + 16 * size_t(k);
        MetafileCanvas::AddRegionRect(rects, r.i(at), r.i(at + 4), r.i(at + 8), r.i(at + 12));
    }
    canvas.select_clip(MetafileCanvas::RegionOf(rects), true, int(mode));
}

MetafileObject font_object(const Record& r) {
    MetafileObject o;
    o.type = MetafileObject::Type::font;
    // The slot number is at 8, so the font description starts at 12. The fields skipped at 16 and
    // 24 are its width and orientation.
    o.height = r.i(12);
    o.escapement = r.i(20);
    o.weight = r.i(28);
    const uint32_t flags = r.u(32);
    // Three one-byte flags read as one little-endian number, lowest byte first: 0x00000100 is
    // underline alone.
    o.italic = flags & 0xFF;
    o.underline = flags >> 8 & 0xFF;
    o.strike_out = flags >> 16 & 0xFF;
    std::u16string face;
    for (size_t k = 0; k < 32; ++k) {
        uint16_t c = 0;
        // The name ends at its first zero, after 32 characters, or where the record ends, so it
        // needs no terminator.
        if (!r.bytes.u16(40 + 2 * k, c) || c == 0) break;
        face.push_back(char16_t(c));
    }
    o.face = QString::fromStdU16String(face);
    return o;
}

QTransform transform_of(const Record& r, size_t offset) {
    // Starts as the identity, so that elements the reader does not fill keep a harmless value.
    float m[6] = {1, 0, 0, 1, 0, 0};
    for (size_t k = 0; k < 6; ++k)
        r.bytes.f32(offset + 4 * k, m[k]);
    // One infinite or NaN element would spread to every point mapped through the matrix, so the
    // whole transform is replaced by the identity.
    for (float v : m)
        if (!std::isfinite(v)) return QTransform();
    return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

void modify_world(MetafileDcState& s, const Record& r) {
    const QTransform t = transform_of(r, 8);
    // QTransform applies the left factor first. With t scaling by 2 and a world that moves by 10,
    // x = 3 becomes 3 * 2 + 10 = 16 in mode 2 and (3 + 10) * 2 = 26 in mode 3. Mode 1 ignores the
    // record's matrix, and an unknown mode keeps the world as it is.
    switch (r.u(32)) {
    case 1:
        s.world = QTransform();
        break;
    case 2:
        s.world = t * s.world;
        break;
    case 3:
        s.world = s.world * t;
        break;
    case 4:
        s.world = t;
        break;
    default:
        break;
    }
}

void play_record(MetafileCanvas& canvas, uint32_t type, const Record& r) {
    // A reference into the canvas: assignments to s take effect for the records that follow.
    MetafileDcState& s = canvas.state();
    switch (type) {
    case kPolyBezier:
    case kPolygon:
    case kPolyline:
    case kPolyBezierTo:
    case kPolylineTo:
        play_poly(canvas, r, type, false);
        break;
    case kPolyBezier16:
    case kPolygon16:
    case kPolyline16:
    case kPolyBezierTo16:
    case kPolylineTo16:
        play_poly(canvas, r, type, true);
        break;
    case kPolyPolyline:
    case kPolyPolygon:
        play_poly_poly(canvas, r, type == kPolyPolygon, false);
        break;
    case kPolyPolyline16:
    case kPolyPolygon16:
        play_poly_poly(canvas, r, type == kPolyPolygon16, true);
        break;
    case kSetWindowExtEx:
        // An extent with a zero side is ignored and the former one stays, since window and
        // viewport extents serve as the two sides of a scale.
        if (r.i(8) != 0 && r.i(12) != 0) s.window_ext = QSizeF(r.i(8), r.i(12));
        break;
    case kSetWindowOrgEx:
        s.window_org = QPointF(r.i(8), r.i(12));
        break;
    case kSetViewportExtEx:
        if (r.i(8) != 0 && r.i(12) != 0) s.viewport_ext = QSizeF(r.i(8), r.i(12));
        break;
    case kSetViewportOrgEx:
        s.viewport_org = QPointF(r.i(8), r.i(12));
        break;
    case kSetMapMode:
        s.map_mode = r.i(8);
        break;
    case kSetBkMode:
        s.background_mode = r.i(8);
        break;
    case kSetPolyFillMode:
        s.fill_mode = r.i(8);
        break;
    case kSetTextAlign:
        s.text_align = r.i(8);
        break;
    case kSetTextColor:
        s.text_color = MetafileColor(r.u(8));
        break;
    case kSetBkColor:
        s.background = MetafileColor(r.u(8));
        break;
    case kMoveToEx:
        canvas.move_to(QPointF(r.i(8), r.i(12)));
        break;
    case kLineTo:
        canvas.line_to(QPointF(r.i(8), r.i(12)));
        break;
    case kExcludeClipRect:
        canvas.exclude_clip(r.box(8));
        break;
    case kIntersectClipRect:
        canvas.intersect_clip(r.box(8));
        break;
    case kExtSelectClipRgn:
        select_clip_region(canvas, r);
        break;
    case kOffsetClipRgn:
        canvas.offset_clip(QPointF(r.i(8), r.i(12)));
        break;
    case kSaveDc:
        canvas.save();
        break;
    case kRestoreDc:
        canvas.restore(r.i(8));
        break;
    case kSetWorldTransform:
        s.world = transform_of(r, 8);
        break;
    case kModifyWorldTransform:
        modify_world(s, r);
        break;
    case kSelectObject:
        canvas.select_object(r.u(8));
        break;
    case kDeleteObject:
        canvas.delete_object(r.u(8));
        break;
    case kCreatePen: {
        MetafileObject o;
        o.type = MetafileObject::Type::pen;
        o.style = r.i(12);
        // The width is stored as a point; only its x is read, and the y at 20 is skipped, which
        // puts the colour at 24.
        o.width = r.i(16);
        o.color = MetafileColor(r.u(24));
        canvas.set_object(r.u(8), o);
        break;
    }
    case kExtCreatePen: {
        MetafileObject o;
        o.type = MetafileObject::Type::pen;
        // The fields from 12 to 27 place an optional bitmap and are not read; the pen itself
        // starts at 28, with its brush style at 36 skipped before the colour.
        o.style = r.i(28);
        o.width = r.i(32);
        o.color = MetafileColor(r.u(40));
        canvas.set_object(r.u(8), o);
        break;
    }
    case kCreateBrushIndirect: {
        MetafileObject o;
        o.type = MetafileObject::Type::brush;
        o.style = r.i(12);
        o.color = MetafileColor(r.u(16));
        o.hatch = r.i(20);
        canvas.set_object(r.u(8), o);
        break;
    }
    case kCreateMonoBrush:
    case kCreateDibPatternBrushPt:
        canvas.set_object(r.u(8), pattern_brush(r, type == kCreateMonoBrush));
        break;
    case kExtCreateFontIndirectW:
        canvas.set_object(r.u(8), font_object(r));
        break;
    case kEllipse:
        canvas.ellipse(r.box(8));
        break;
    case kRectangle:
        canvas.rectangle(r.box(8));
        break;
    case kRoundRect:
        canvas.round_rectangle(r.box(8), QSizeF(r.i(24), r.i(28)));
        break;
    case kBeginPath:
        canvas.begin_path();
        break;
    case kEndPath:
        canvas.end_path();
        break;
    case kCloseFigure:
        canvas.close_figure();
        break;
    case kAbortPath:
        canvas.abort_path();
        break;
    case kSelectClipPath:
        canvas.select_clip_path(r.i(8));
        break;
    case kFillPath:
        // The two flags are fill and stroke, in that order.
        canvas.draw_path(true, false);
        break;
    case kStrokeAndFillPath:
        canvas.draw_path(true, true);
        break;
    case kStrokePath:
        canvas.draw_path(false, true);
        break;
    case kBitBlt:
    case kStretchBlt:
        play_blit(canvas, r, type == kStretchBlt);
        break;
    case kStretchDiBits:
        play_stretch_dibits(canvas, r);
        break;
    case kExtTextOutW:
        play_text(canvas, r);
        break;
    // Types without a case are skipped without ending the picture, as the caller moves on by the
    // record's size.
    default:
        break;
    }
}

} // namespace

void PlayEnhancedRecords(MetafileCanvas& canvas, const MetafileBytes& body) {
    uint16_t handles = 0;
    uint32_t header_size = 0;
    // The first record is the header: its size is at 4 and the number of object handles at 56.
    // Without both, nothing is drawn.
    if (!body.u32(4, header_size) || !body.u16(56, handles)) return;
    // Done before any record is played, because the create records put their objects into numbered
    // slots of this table.
    canvas.set_table_size(handles);
    size_t offset = header_size;
    while (!canvas.exhausted()) {
        uint32_t type, size;
        if (!body.u32(offset, type) || !body.u32(offset + 4, size)) return;
        // A size of at least 8 guarantees that the loop moves forward; 0 would read the same
        // record for ever. A record that runs past the end stops the playing, and what was drawn
        // before it stays.
        if (size < 8 || size % 4 != 0 || !body.has(offset, size)) return;
        if (type == kEof) return;
        // The record gets only its own bytes, so the range checks in the helpers stop at its end
        // and cannot reach into the next one.
        play_record(canvas, type, Record{body.sub(offset, size)});
        offset += size;
    }
}
