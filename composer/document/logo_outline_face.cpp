#include "composer/document/logo_outline_face.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <QTransform>

#include <vector>

namespace {

/// The tables FreeType reads a face's outlines and metrics from; a face lacks some of them.
constexpr const char* kTables[] = {"head", "hhea", "maxp", "loca", "glyf", "CFF ", "CFF2", "cmap",
                                   "hmtx", "post", "OS/2", "name", "cvt ", "fpgm", "prep", "gasp",
                                   "fvar", "gvar", "avar", "HVAR", "vhea", "vmtx"};

void put16(QByteArray& out, uint32_t v) {
    out.append(char(v >> 8)).append(char(v));
}
void face_put32(QByteArray& out, uint32_t v) {
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

/// An OpenType file of the face's tables, each padded to four bytes; empty when the face
/// has no outlines to copy.
QByteArray face_file(const QRawFont& shared) {
    std::vector<std::pair<const char*, QByteArray>> tables;
    for (const char* tag : kTables) {
        QByteArray data = shared.fontTable(tag);
        if (!data.isEmpty()) tables.emplace_back(tag, std::move(data));
    }
    auto has = [&](const char* tag) {
        for (const auto& table : tables)
            if (qstrcmp(table.first, tag) == 0) return true;
        return false;
    };
    const bool cff = has("CFF ") || has("CFF2");
    if (!has("head") || !has("maxp") || !(cff || (has("glyf") && has("loca")))) return {};
    const uint32_t count = uint32_t(tables.size());
    uint32_t power = 1, log = 0;
    while (power * 2 <= count)
        power *= 2, ++log;
    QByteArray file;
    face_put32(file, cff ? 0x4F54544Fu : 0x00010000u); // "OTTO" or TrueType
    put16(file, count);
    put16(file, power * 16);
    put16(file, log);
    put16(file, count * 16 - power * 16);
    uint32_t offset = 12 + 16 * count;
    for (const auto& [tag, data] : tables) {
        file.append(tag, 4);
        face_put32(file, 0); // checksums are not checked by the reader
        face_put32(file, offset);
        face_put32(file, uint32_t(data.size()));
        offset += (uint32_t(data.size()) + 3) & ~3u;
    }
    for (const auto& table : tables) {
        file.append(table.second);
        file.append(QByteArray((4 - table.second.size() % 4) % 4, '\0'));
    }
    return file;
}

/// Qt emboldens or slants a face that lacks the weight or style asked for: the copy would
/// not.
bool synthesised(const QFont& font, const QRawFont& face) {
    return (font.weight() >= QFont::DemiBold && face.weight() < QFont::DemiBold) ||
           (font.style() != QFont::StyleNormal && face.style() == QFont::StyleNormal);
}

/// How much wider Qt sets the shared face than the copy draws it (a stretched font).
qreal stretch_of(const QRawFont& shared, const QRawFont& copy, const QList<quint32>& glyphs) {
    const auto flags = QRawFont::LayoutFlags(QRawFont::UseDesignMetrics);
    const QList<QPointF> wide = shared.advancesForGlyphIndexes(glyphs, flags);
    const QList<QPointF> own = copy.advancesForGlyphIndexes(glyphs, flags);
    for (qsizetype i = 0; i < own.size() && i < wide.size(); ++i)
        if (own[i].x() > 0) return wide[i].x() / own[i].x();
    return 1.0;
}

} // namespace

std::optional<QPainterPath> PrivateOutline(const QFont& font, const QString& text, int32_t width) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return QPainterPath();
    QPainterPath outline;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont shared = run.rawFont();
        const QRawFont copy(face_file(shared), shared.pixelSize(), QFont::PreferNoHinting);
        if (!copy.isValid() || synthesised(font, copy)) return std::nullopt;
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> at = run.positions();
        const qreal stretch = stretch_of(shared, copy, glyphs);
        for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i)
            outline.addPath(QTransform(stretch, 0, 0, 1, at[i].x(), at[i].y())
                                .map(copy.pathForGlyph(glyphs[i])));
    }
    const QFontMetricsF metrics(font);
    const qreal band = std::max<qreal>(1.0, metrics.lineWidth());
    if (font.underline())
        outline.addRect(0, metrics.ascent() + metrics.underlinePos(), width, band);
    if (font.strikeOut())
        outline.addRect(0, metrics.ascent() - metrics.strikeOutPos(), width, band);
    return outline;
}
