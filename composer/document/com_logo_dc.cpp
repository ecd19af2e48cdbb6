/*
 * Lays out and draws single lines of logo text with Qt. Create turns the stored description into a
 * font and its metrics and has to succeed before anything can be measured or drawn; until then,
 * and again after Release, the measurements are zero and DrawText leaves the image alone. Drawing
 * measures the line, places it in the rectangle and fills its outline, or falls back to Qt's own
 * text drawing.
 */
#include "composer/document/com_logo_dc.h"

#include <optional>

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "composer/document/logo_outline_face.h"

CComLogoDC::CComLogoDC(const LOGFONT& font, int32_t character_extra)
    : font_desc_(font), character_extra_(character_extra) {}

CComLogoDC::~CComLogoDC() {
    Release();
}

int CComLogoDC::Create() {
    Release();
    // Fonts need the application object of a graphical program.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    font_ = std::make_unique<QFont>(LogFontToQFont(font_desc_, character_extra_));
    metrics_ = std::make_unique<QFontMetrics>(*font_);
    return 1;
}

void CComLogoDC::Release() {
    metrics_.reset();
    font_.reset();
}

dSize CComLogoDC::TextExtent(const std::string& line) const {
    if (!metrics_) return dSize(0, 0);
    return dSize(metrics_->horizontalAdvance(LogoTextToQString(line)), metrics_->height());
}

LogoTextMetrics CComLogoDC::TextMetrics() const {
    if (!metrics_) return {};
    return {metrics_->height(), std::max(0, metrics_->leading()), metrics_->averageCharWidth()};
}

void CComLogoDC::DrawText(QImage& target, const RECT& rect, const std::string& line,
                          int32_t format) const {
    // This check covers metrics_ too: Create makes both objects and Release drops both.
    if (!font_) return;
    const QString text = LogoTextToQString(line);
    const int32_t width = metrics_->horizontalAdvance(text);
    const int32_t box = rect.right - rect.left;
    const int32_t x = format == kLogoAlignCentre  ? rect.left + (box - width) / 2
                      : format == kLogoAlignRight ? rect.right - width
                                                  : rect.left;
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    const std::optional<QPainterPath> outline = PrivateOutline(*font_, text, width);
    if (!outline) {
        // A face the outlines cannot be copied from: Qt draws the line itself.
        painter.setFont(*font_);
        painter.setPen(Qt::white);
        painter.drawText(QRect(x, rect.top, width, rect.bottom - rect.top),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                         text);
        return;
    }
    painter.translate(x, rect.top);
    painter.fillPath(*outline, Qt::white);
}
