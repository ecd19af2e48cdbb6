/*
 * Shows one owned image centred in a widget, flattened onto white when it is set and converted
 * afresh at each paint, so pixels changed in between appear after update().
 */
#include "composer/dialogs/com_effect_preview.h"

#include <QPainter>

#include "compose/blend_bg_image.h"
#include "composer/dialogs/com_image_pane.h"
#include "core/model/image.h"

CComEffectPreview::CComEffectPreview(QWidget* parent) : QWidget(parent) {}

void CComEffectPreview::SetImage(dDirectImage* image) {
    if (!image) return;
    const ARGB white(255, 255, 255, 255);
    dBlendBGImage(image, 0, 0, image->width(), image->height(), white, 255);
    image_.reset(image);
    update();
}

void CComEffectPreview::paintEvent(QPaintEvent*) {
    if (!image_ || image_->width() <= 0 || image_->height() <= 0) return;
    const QImage picture = DirectImageToPicture(*image_);
    QSize size = picture.size();
    // Only a picture too large for the control is scaled: 400 by 200 in a 100 by 100 control
    // becomes 100 by 50, drawn at (0, 25).
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}
