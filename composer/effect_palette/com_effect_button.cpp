/*
 * Draws one palette entry and turns mouse input into calls on the view. `SetMetrics` supplies the
 * sizes that `paintEvent` draws with, and `SetThumbnail` prepares the picture once, so that
 * painting never has to run the effect. Clicks, double clicks and context menus all pick the
 * effect through `OnButtonClicked` first; the button itself neither applies effects nor opens
 * options.
 */
#include "composer/effect_palette/com_effect_button.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

#include "compose/blend_bg_image.h"
#include "composer/dialogs/com_image_pane.h"
#include "composer/effect_palette/com_effect_view.h"
#include "composer/effects/effect_dispatch.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"

CComEffectButton::CComEffectButton(CComEffectView& view, const QString& name, int32_t effect_id,
                                   int page, QWidget* parent)
    : QAbstractButton(parent), view_(view), name_(name), effect_id_(effect_id), page_(page) {
    setText(name);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { view_.OnButtonClicked(*this); });
}

void CComEffectButton::SetMetrics(QSize button, int thumbnail, int widest_name, int tallest_name) {
    button_ = button;
    thumbnail_size_ = thumbnail;
    widest_name_ = widest_name;
    tallest_name_ = tallest_name;
}

void CComEffectButton::SetThumbnail(const dDirectImage* sample, int source_width) {
    // The old picture goes first, so a null sample or a failed rendering leaves the frame empty.
    thumbnail_ = QImage();
    if (!sample) return;
    // A sample 64 pixels wide from a picture of 640 gives 0.1; without a known source width the
    // effect runs at full scale.
    const float scale = source_width > 0 ? float(sample->width()) / float(source_width) : 1.0f;
    dDirectImagePtr shown(ApplyEffectToImage(sample, effect_id_, scale));
    // The fallback is a copy because the blend below writes into the image, and the caller's
    // sample must stay unchanged.
    if (!shown) shown.reset(dCreateDirectImage(sample));
    if (!shown || !shown->buffer()) return;
    dBlendBGImage(shown.get(), 0, 0, shown->width(), shown->height(), ARGB(255, 255, 255, 255),
                  255);
    thumbnail_ = DirectImageToPicture(*shown);
}

void CComEffectButton::SetSelected(bool selected) {
    selected_ = selected;
    update();
}

void CComEffectButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The face has the size given by `SetMetrics`, which may differ from the widget's own
    // rectangle.
    const QRect whole(QPoint(0, 0), button_);
    painter.fillRect(rect(), palette().button());
    qDrawWinPanel(&painter, whole, palette(), false);

    painter.setPen(palette().color(QPalette::ButtonText));
    // The name's band ends at the lower edge of the face: with a height of 80 and a tallest name
    // of 12 it is 17 high and starts at 63.
    const int band = tallest_name_ + 5;
    painter.drawText(QRect(0, whole.bottom() + 1 - band, whole.width(), band),
                     Qt::AlignCenter | Qt::TextSingleLine, name_);

    // The picked effect and a pressed button show inverted; the thumbnail stays as it is.
    if (selected_ || isDown()) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(whole, Qt::white);
        // Normal drawing must be restored here, or the focus frame and thumbnail would be XORed as
        // well.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = whole.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }

    const int x0 = (whole.width() - thumbnail_size_) / 2;
    // QRect's corner points are inclusive, so the sunken frame is the thumbnail size plus 4 each
    // way, which leaves 2 pixels around the thumbnail drawn at `x0`, 5.
    qDrawWinPanel(&painter,
                  QRect(QPoint(x0 - 2, 3), QPoint(x0 + thumbnail_size_ + 1, thumbnail_size_ + 6)),
                  palette(), true);
    if (!thumbnail_.isNull())
        painter.drawImage(QPoint(x0, 5), thumbnail_, QRect(0, 0, thumbnail_size_, thumbnail_size_));
}

void CComEffectButton::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseDoubleClickEvent(event);
        return;
    }
    // The click before a double click has picked the effect already, unless the first
    // press went elsewhere.
    event->accept();
    // Picking again covers the case where only the second press landed here, so the effect applied
    // is also the one picked.
    view_.OnButtonClicked(*this);
    view_.ApplyEffect(effect_id_);
}

void CComEffectButton::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // The effect is picked before its menu opens, so the menu belongs to the highlighted button.
    view_.OnButtonClicked(*this);
    view_.ShowButtonMenu(*this, event->globalPos());
}
