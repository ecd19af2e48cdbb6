// The records of Windows metafiles: a 32-bit size in 16-bit words, a 16-bit function
// number, then the parameters, mostly 16-bit values in reverse order of the call's
// arguments.
#include <QPolygonF>
#include <QString>

#include <vector>

#include "toolkit/metafile/metafile_bytes.h"
#include "toolkit/metafile/metafile_canvas.h"
#include "toolkit/metafile/metafile_dib.h"
#include "toolkit/metafile/metafile_player.h"

namespace {

// Plays the body of a Windows metafile onto a MetafileCanvas. PlayWindowsRecords sizes the
// canvas's object table from the header, walks the records by their stated sizes and hands the
// parameters of each to play_record, which switches on the function number. State records write
// into the canvas's device context state, drawing and clipping records become canvas calls, and
// creation records build a MetafileObject that later records select or delete by table index.
// Order matters, since each record is played against the state and objects the earlier ones left.
// Function numbers without a case are passed over.
enum WmfFunction : uint16_t {
    kEof = 0x0000,
    kSaveDc = 0x001E,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetPolyFillMode = 0x0106,
    kRestoreDc = 0x0127,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kDeleteObject = 0x01F0,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kOffsetWindowOrg = 0x020F,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kPatBlt = 0x061D,
    kRoundRect = 0x061C,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kExtTextOut = 0x0A32,
    kDibBitBlt = 0x0940,
    kDibStretchBlt = 0x0B41,
    kStretchDib = 0x0F43,
    kCreatePalette = 0x00F7,
    kCreatePatternBrush = 0x01F9,
    kDibCreatePatternBrush = 0x0142,
    kCreateRegion = 0x06FF,
    kSelectClipRegion = 0x012C,
    kOffsetClipRgn = 0x0220,
};

/// Brush style of a pattern brush made from a device-dependent bitmap.
constexpr int kPatternStyle = 3;

/// One record's parameters.
struct Params {
    // Normally begins just after the record's 6-byte head. Some cases wrap a later part in a
    // second Params so that word indexes count from there.
    MetafileBytes bytes;
    // Word `index` as a signed value: index 3 reads bytes 6 and 7. Callers cast to uint16_t where
    // the word is a count, a style or a table index, so that 0x9C40 counts as 40000 and not as
    // -25536.
    int16_t s(size_t index) const {
        int16_t v = 0;
        bytes.i16(2 * index, v);
        return v;
    }
    // Takes a byte offset, unlike s(), since a 32-bit field may follow an odd number of words: a
    // pen's colour is at byte 6, a brush's at byte 2.
    uint32_t u32(size_t offset) const {
        uint32_t v = 0;
        bytes.u32(offset, v);
        return v;
    }
};

/// `count` points of 16-bit pairs from byte `offset`; false when they do not fit.
bool read_points(const Params& p, size_t offset, size_t count, QPolygonF& out) {
    // One check of the whole run lets the loop read without testing, and ties the reserve below to
    // bytes that are really there. On failure `out` is left as it was.
    if (!p.bytes.has(offset, count * 4)) return false;
    out.clear();
    out.reserve(qsizetype(count));
    for (size_t k = 0; k < count; ++k) {
        int16_t x = 0, y = 0;
        p.bytes.i16(offset + 4 * k, x);
        p.bytes.i16(offset + 4 * k + 2, y);
        out.append(QPointF(x, y));
    }
    return true;
}

// The words 50, 100, 10, 20 give left 20, top 10, right 100, bottom 50, a box 80 wide and 40 high.
QRectF box(const Params& p) {
    // Bottom, right, top, left.
    return QRectF(QPointF(p.s(3), p.s(2)), QPointF(p.s(1), p.s(0)));
}

// A run that does not fit in the bytes gives an empty string, not a shortened one.
QString latin1(const MetafileBytes& bytes, size_t offset, size_t length) {
    if (!bytes.has(offset, length)) return QString();
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data() + offset),
                               qsizetype(length));
}

// Words 1 and 3, the width and the orientation of the logical font, are not carried over.
MetafileObject font_object(const Params& p) {
    MetafileObject o;
    o.type = MetafileObject::Type::font;
    o.height = p.s(0);
    o.escapement = p.s(2);
    o.weight = p.s(4);
    uint16_t flags = 0;
    // Two one-byte flags share this word, the first in the low byte: 0x0100 means underlined but
    // not italic.
    p.bytes.u16(10, flags);
    o.italic = flags & 0xFF;
    o.underline = flags >> 8;
    uint16_t strike = 0;
    p.bytes.u16(12, strike);
    o.strike_out = strike & 0xFF;
    if (p.bytes.size() > 18) {
        // The face name starts at byte 18 and may end at a zero byte, after 32 bytes or with the
        // record, so the scan stops at whichever comes first.
        const size_t limit = std::min<size_t>(32, p.bytes.size() - 18);
        size_t length = 0;
        while (length < limit && p.bytes.data()[18 + length] != 0)
            ++length;
        o.face = latin1(p.bytes, 18, length);
    }
    return o;
}

// Serves three record layouts that differ in two ways: StretchDIB has an extra word before the
// rectangles, and DIBBITBLT has no source size.
void play_bitmap(MetafileCanvas& canvas, const Params& p, uint16_t function) {
    // Parameters after the raster operation (2 words), last argument first.
    const bool stretch_dib = function == kStretchDib;
    const size_t first = stretch_dib ? 3 : 2; // skip the colour usage of StretchDIB
    const bool stretch = function != kDibBitBlt;
    const size_t fields = stretch ? 8 : 6;
    // The bitmap follows the last field: byte 22 for StretchDIB (3 + 8 words), 20 for
    // DIBSTRETCHBLT (2 + 8) and 16 for DIBBITBLT (2 + 6).
    const size_t dib_offset = 2 * (first + fields);
    const size_t words = first;
    int16_t src_h, src_w, src_y, src_x, dst_h, dst_w, dst_y, dst_x;
    if (stretch) {
        src_h = p.s(words), src_w = p.s(words + 1), src_y = p.s(words + 2);
        src_x = p.s(words + 3), dst_h = p.s(words + 4), dst_w = p.s(words + 5);
        dst_y = p.s(words + 6), dst_x = p.s(words + 7);
    } else {
        src_y = p.s(words), src_x = p.s(words + 1), dst_h = p.s(words + 2);
        dst_w = p.s(words + 3), dst_y = p.s(words + 4), dst_x = p.s(words + 5);
        // Without a source size of its own, the copy is one to one, so the source takes the
        // destination's size.
        src_w = dst_w, src_h = dst_h;
    }
    // A record with fewer than 40 bytes from the bitmap's start draws nothing.
    if (!p.bytes.has(dib_offset, 40)) return;
    const QImage image = DecodeMetafileDib(p.bytes.sub(dib_offset, p.bytes.size() - dib_offset),
                                           MetafileBytes(nullptr, 0));
    canvas.bitmap(QRectF(dst_x, dst_y, dst_w, dst_h), image, QRectF(src_x, src_y, src_w, src_h));
}

/// DIBCREATEPATTERNBRUSH: style, colour usage, then a packed bitmap. A 1-bit bitmap of the
/// plain pattern style stands for a monochrome bitmap, which takes the device context's
/// colours; every other bitmap brings its own.
MetafileObject dib_pattern_brush(const Params& p) {
    MetafileObject o;
    o.type = MetafileObject::Type::brush;
    o.style = kPatternStyle;
    // Set in every case, so that a brush whose bitmap does not decode still has a colour.
    o.color = Qt::gray;
    // The size test keeps the subtraction from wrapping round in a record shorter than 4 bytes.
    const MetafileBytes dib = p.bytes.sub(4, p.bytes.size() >= 4 ? p.bytes.size() - 4 : 0);
    if (uint16_t(p.s(0)) == kPatternStyle) {
        o.pattern = DecodeMetafileMonoDib(dib, MetafileBytes(nullptr, 0));
        o.mono = !o.pattern.isNull();
    }
    // Also the second try for a plain-style bitmap that the monochrome decoder turned down; `mono`
    // is then false and the bitmap's own colours count.
    if (o.pattern.isNull()) o.pattern = DecodeMetafileDib(dib, MetafileBytes(nullptr, 0));
    return o;
}

/// CREATEPATTERNBRUSH: a device-dependent bitmap's description (type, width, height, bytes
/// per row, planes, bits per pixel, a pointer), 18 reserved bytes, then its rows, top
/// first. Monochrome bitmaps and those of 24 or 32 bits per pixel are taken; others,
/// whose colours index the palette of the device that made them, paint mid grey.
MetafileObject pattern_brush(const Params& p) {
    MetafileObject o;
    o.type = MetafileObject::Type::brush;
    o.style = kPatternStyle;
    o.color = Qt::gray;
    uint8_t planes = 0, bits = 0;
    // In a record too short for these two bytes `planes` stays 0, and the test below returns the
    // plain grey brush.
    if (p.bytes.has(8, 2)) planes = p.bytes.data()[8], bits = p.bytes.data()[9];
    const int16_t width = p.s(1), height = p.s(2), stride = p.s(3);
    if (planes != 1 || stride <= 0 || p.bytes.size() <= 32) return o;
    // The rows begin at byte 32: 14 bytes of description and the 18 reserved ones.
    const MetafileBytes rows = p.bytes.sub(32, p.bytes.size() - 32);
    if (bits == 1) {
        o.pattern = DecodeMonoRows(width, height, size_t(stride), rows, false);
        o.mono = !o.pattern.isNull();
    } else {
        o.pattern = DecodeDeviceRows(width, height, bits, size_t(stride), rows);
    }
    return o;
}

/// CREATEREGION: a region object (chain, type, object count, size, scan count, largest
/// scan, bounds), then its scans: a count of x coordinates, top, bottom, the pairs of left
/// and right edges, and the count again. Scans that do not fit in the record, or more
/// rectangles than a region may have, make an object that is no region.
MetafileObject region_object(const Params& p) {
    MetafileObject o;
    // Becomes `region` only after every scan has been read, so each early return hands back an
    // object that still takes its place in the table.
    o.type = MetafileObject::Type::other;
    const uint16_t scans = uint16_t(p.s(5));
    std::vector<QRect> rects;
    // The region's header is eleven words, so the first scan starts at byte 22.
    size_t offset = 22;
    for (uint16_t k = 0; k < scans; ++k) {
        uint16_t count = 0;
        int16_t top = 0, bottom = 0;
        // The last test covers the edges and the repeated count after them, so the edge reads
        // below need no checks of their own.
        if (!p.bytes.u16(offset, count) || !p.bytes.i16(offset + 2, top) ||
            !p.bytes.i16(offset + 4, bottom) || !p.bytes.has(offset + 6, size_t(count) * 2 + 2))
            return o;
        // Edges are taken in pairs; the last one of an odd count is left out.
        for (size_t e = 0; e + 1 < count; e += 2) {
            int16_t left = 0, right = 0;
            p.bytes.i16(offset + 6 + 2 * e, left);
            p.bytes.i16(offset + 8 + 2 * e, right);
            MetafileCanvas::AddRegionRect(rects, left, top, right, bottom);
        }
        // Tested after each scan, so that a long record stops early instead of gathering all its
        // rectangles first.
        if (rects.size() > kMaxMetafileRegionRects) return o;
        // Four fixed words plus the edges: a scan with one left and right pair (count 2) takes 12
        // bytes, which puts the second scan at byte 34.
        offset += 8 + size_t(count) * 2;
    }
    o.type = MetafileObject::Type::region;
    o.region = MetafileCanvas::RegionOf(rects);
    return o;
}

void play_text_out(MetafileCanvas& canvas, const Params& p) {
    const uint16_t length = uint16_t(p.s(0));
    // The string is padded to a whole word before y and x. A length of 5 pads to 6, so y is at
    // byte 8 and x at byte 10.
    const size_t padded = (size_t(length) + 1) & ~size_t(1);
    int16_t y = 0, x = 0;
    if (!p.bytes.i16(2 + padded, y) || !p.bytes.i16(4 + padded, x)) return;
    canvas.text(QPointF(x, y), latin1(p.bytes, 2, length), false);
}

void play_ext_text_out(MetafileCanvas& canvas, const Params& p) {
    const int16_t y = p.s(0), x = p.s(1);
    const uint16_t length = uint16_t(p.s(2)), options = uint16_t(p.s(3));
    size_t offset = 8;
    const bool opaque = options & 0x0002;
    // A rectangle of four words comes before the string when either the opaque (2) or the clipping
    // (4) option is set, which moves the string from byte 8 to byte 16. Only the opaque option
    // fills it.
    if (options & 0x0006) {
        if (opaque && p.bytes.has(8, 8)) {
            // This rectangle is stored left, top, right, bottom, the reverse of what box()
            // expects, so it is read word by word.
            Params r{p.bytes.sub(8, 8)};
            canvas.fill(QRectF(QPointF(r.s(0), r.s(1)), QPointF(r.s(2), r.s(3))),
                        &canvas.state().background);
        }
        offset += 8;
    }
    canvas.text(QPointF(x, y), latin1(p.bytes, offset, length), false);
}

// Points and sizes are stored y before x, which is why s(1) comes before s(0) in the cases below.
void play_record(MetafileCanvas& canvas, uint16_t function, const Params& p) {
    MetafileDcState& s = canvas.state();
    switch (function) {
    case kSaveDc:
        canvas.save();
        break;
    case kRestoreDc:
        canvas.restore(p.s(0));
        break;
    case kSetBkMode:
        s.background_mode = p.s(0);
        break;
    case kSetMapMode:
        s.map_mode = p.s(0);
        break;
    case kSetPolyFillMode:
        s.fill_mode = p.s(0);
        break;
    case kSetTextAlign:
        s.text_align = uint16_t(p.s(0));
        break;
    case kSetBkColor:
        s.background = MetafileColor(p.u32(0));
        break;
    case kSetTextColor:
        s.text_color = MetafileColor(p.u32(0));
        break;
    case kSetWindowOrg:
        s.window_org = QPointF(p.s(1), p.s(0));
        break;
    case kOffsetWindowOrg:
        s.window_org += QPointF(p.s(1), p.s(0));
        break;
    case kSetWindowExt:
        // An extent of zero in either direction is ignored, and the earlier extent stays in force.
        if (p.s(0) != 0 && p.s(1) != 0) {
            s.window_ext = QSizeF(p.s(1), p.s(0));
            s.window_ext_set = true;
        }
        break;
    case kSetViewportOrg:
    case kSetViewportExt:
        // The player owns the viewport: it is the whole target.
        break;
    case kMoveTo:
        canvas.move_to(QPointF(p.s(1), p.s(0)));
        break;
    case kLineTo:
        canvas.line_to(QPointF(p.s(1), p.s(0)));
        break;
    case kRectangle:
        canvas.rectangle(box(p));
        break;
    case kEllipse:
        canvas.ellipse(box(p));
        break;
    case kRoundRect: {
        // The corner ellipse's height and width fill the first two words, so the box is read from
        // byte 4 on.
        Params r{p.bytes.sub(4, p.bytes.size() >= 4 ? p.bytes.size() - 4 : 0)};
        canvas.round_rectangle(box(r), QSizeF(p.s(1), p.s(0)));
        break;
    }
    case kPolygon:
    case kPolyline: {
        QPolygonF points;
        // The count is unsigned and the points follow it at byte 2; a polygon whose points do not
        // all fit is not drawn.
        if (!read_points(p, 2, uint16_t(p.s(0)), points)) break;
        if (function == kPolygon)
            canvas.polygons({points});
        else
            canvas.polyline(points);
        break;
    }
    case kPolyPolygon: {
        const uint16_t count = uint16_t(p.s(0));
        if (!p.bytes.has(2, size_t(count) * 2)) break;
        // The points of all shapes follow the whole list of counts. For two shapes of 3 and 4
        // points the counts are at bytes 2 and 4, the first shape at byte 6 and the second at byte
        // 18.
        size_t offset = 2 + size_t(count) * 2;
        std::vector<QPolygonF> shapes;
        for (uint16_t k = 0; k < count; ++k) {
            QPolygonF points;
            const uint16_t n = uint16_t(p.s(1 + k));
            // Nothing has been drawn yet, so one shape that does not fit drops the whole record.
            if (!read_points(p, offset, n, points)) return;
            offset += size_t(n) * 4;
            shapes.push_back(points);
        }
        canvas.polygons(shapes);
        break;
    }
    case kTextOut:
        play_text_out(canvas, p);
        break;
    case kExtTextOut:
        play_ext_text_out(canvas, p);
        break;
    case kExcludeClipRect:
        canvas.exclude_clip(box(p));
        break;
    case kIntersectClipRect:
        canvas.intersect_clip(box(p));
        break;
    case kCreatePenIndirect: {
        MetafileObject o;
        o.type = MetafileObject::Type::pen;
        o.style = uint16_t(p.s(0));
        // The width is stored as a point, of which only x is used; its y is the word before the
        // colour at byte 6.
        o.width = p.s(1);
        o.color = MetafileColor(p.u32(6));
        canvas.create_object(o);
        break;
    }
    case kCreateBrushIndirect: {
        MetafileObject o;
        o.type = MetafileObject::Type::brush;
        o.style = uint16_t(p.s(0));
        o.color = MetafileColor(p.u32(2));
        o.hatch = p.s(3);
        canvas.create_object(o);
        break;
    }
    case kCreateFontIndirect:
        canvas.create_object(font_object(p));
        break;
    case kDibCreatePatternBrush:
        canvas.create_object(dib_pattern_brush(p));
        break;
    case kCreatePatternBrush:
        canvas.create_object(pattern_brush(p));
        break;
    case kCreateRegion:
        canvas.create_object(region_object(p));
        break;
    case kCreatePalette: {
        MetafileObject o;
        // The palette itself is not kept, but it must take a table entry, or objects created later
        // would get other indexes than the records name.
        o.type = MetafileObject::Type::other;
        canvas.create_object(o);
        break;
    }
    case kSelectClipRegion:
        canvas.select_clip_region(uint16_t(p.s(0)));
        break;
    case kOffsetClipRgn:
        canvas.offset_clip(QPointF(p.s(1), p.s(0)));
        break;
    case kSelectObject:
        canvas.select_object(uint16_t(p.s(0)));
        break;
    case kDeleteObject:
        canvas.delete_object(uint16_t(p.s(0)));
        break;
    case kPatBlt:
        canvas.blit_without_bitmap(p.u32(0), QRectF(p.s(5), p.s(4), p.s(3), p.s(2)));
        break;
    case kDibBitBlt:
    case kDibStretchBlt:
    case kStretchDib: {
        // The forms without a bitmap are exactly (function >> 8) + 3 words long.
        const size_t bare = size_t((function >> 8) + 3) * 2 - 6;
        if (function != kStretchDib && p.bytes.size() == bare) {
            const size_t skip = 3; // raster operation and a reserved word
            Params r{p.bytes.sub(2 * skip, p.bytes.size() - 2 * skip)};
            const size_t n = function == kDibBitBlt ? 6 : 8;
            // The destination is the last four words, counted back from the end: x, y, width,
            // height.
            canvas.blit_without_bitmap(p.u32(0),
                                       QRectF(r.s(n - 1), r.s(n - 2), r.s(n - 3), r.s(n - 4)));
        } else {
            play_bitmap(canvas, p, function);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

// `body` must start at the metafile's standard header, since the header size is read from byte 2
// and the object count from byte 10.
void PlayWindowsRecords(MetafileCanvas& canvas, const MetafileBytes& body) {
    uint16_t header_words = 0, objects = 0;
    if (!body.u16(2, header_words) || !body.u16(10, objects)) return;
    canvas.set_table_size(objects);
    size_t offset = size_t(header_words) * 2;
    while (!canvas.exhausted()) {
        uint32_t words;
        uint16_t function;
        // A body that ends without an end record stops here, and what has been played stays on the
        // canvas.
        if (!body.u32(offset, words) || !body.u16(offset + 4, function)) return;
        // The size counts the record's own head of 3 words. A smaller one would wrap the
        // subtraction below, and a size of 0 would never move the offset on.
        if (words < 3 || !body.has(offset, size_t(words) * 2)) return;
        if (function == kEof) return;
        play_record(canvas, function, Params{body.sub(offset + 6, size_t(words) * 2 - 6)});
        offset += size_t(words) * 2;
    }
}
