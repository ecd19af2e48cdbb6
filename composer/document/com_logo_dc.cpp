#include "composer/document/com_logo_dc.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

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
    if (!font_) return;
    int flags = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    flags |= format == kLogoAlignCentre  ? Qt::AlignHCenter
             : format == kLogoAlignRight ? Qt::AlignRight
                                         : Qt::AlignLeft;
    QPainter painter(&target);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(*font_);
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)),
                     flags, LogoTextToQString(line));
}
