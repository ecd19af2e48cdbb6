/*
 * Paints a push button whose face is a picture and reports its clicks to the surrounding dialog.
 * SetImage() works on a private copy: it runs the stored correction step, blends the result over
 * white and keeps it as a QImage, so painting needs neither the source image nor the step again.
 * The step has to be set before the image it should affect.
 */
#include "composer/dialogs/com_preview_button.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

#include <cstring>

#include "compose/blend_bg_image.h"
#include "composer/res/com_messages.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "platform/drawing/frame_edges.h"
#include "platform/messages/message_bus.h"

namespace {

QImage to_picture(const dDirectImage* image) {
    if (!image || !image->buffer()) return {};
    QImage picture(image->width(), image->height(), QImage::Format_ARGB32);
    if (picture.isNull()) return picture;
    // Copied row by row because each side has its own row addressing; a pixel is taken as four
    // bytes.
    for (int32_t y = 0; y < image->height(); ++y)
        std::memcpy(picture.scanLine(y), image->pixels(y), size_t(image->width()) * 4);
    return picture;
}

} // namespace

CComPreviewButton::CComPreviewButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // A click and a released Space both end in `clicked`.
    connect(this, &QAbstractButton::clicked, this, [this] { NotifyParent(); });
}

// Only stores the step: the picture stays as it was until the next SetImage(), while a click
// reports the new id at once.
void CComPreviewButton::SetCorrection(int32_t id, int32_t level) {
    step_ = CComCorrectStep{id, level};
}

void CComPreviewButton::SetImage(const dDirectImage* image) {
    dDirectImagePtr shown(image ? dCreateDirectImage(image) : nullptr);
    // A copy that came out without pixels although the source has them counts as no image.
    if (shown && image->buffer() && !shown->buffer()) shown.reset();
    if (shown && step_.level != 0) {
        // A corrected image replaces the copy; on null the uncorrected copy goes on to the blend.
        if (dDirectImage* corrected = step_.Apply(shown.get(), false)) shown.reset(corrected);
    }
    if (shown) {
        const ARGB white(255, 255, 255, 255);
        dBlendBGImage(shown.get(), 0, 0, shown->width(), shown->height(), white, 255);
    }
    picture_ = to_picture(shown.get());
    update();
}

void CComPreviewButton::NotifyParent() {
    // A window that is no MessageTarget gets no message.
    if (auto* dialog = dynamic_cast<platform::MessageTarget*>(window()))
        platform::SendMessage(dialog, WM_COM_PREVIEWCLICKED, platform::WPARAM(step_.id), 0);
}

QSize CComPreviewButton::sizeHint() const {
    return QSize(64, 64);
}

void CComPreviewButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect client = rect();
    // The button's own face and frame, so the variations read as buttons to press.
    QStyleOptionButton face;
    face.initFrom(this);
    if (isDown()) face.state |= QStyle::State_Sunken;
    style()->drawControl(QStyle::CE_PushButtonBevel, &face, &painter, this);
    if (!picture_.isNull()) {
        // At its own size and centred when it fits, else scaled down to fit.
        QSize size = picture_.size();
        if (size.width() > client.width() || size.height() > client.height())
            size.scale(client.size(), Qt::KeepAspectRatio);
        // A 128x64 picture on a 64x64 button shrinks to 64x32 and lands at (0, 16).
        const QRect at(client.left() + (client.width() - size.width()) / 2,
                       client.top() + (client.height() - size.height()) / 2, size.width(),
                       size.height());
        painter.drawImage(at, picture_);
    }
    if (isDown()) {
        // XOR with white inverts face and picture while pressed; the normal mode must be back
        // before the focus frame is drawn.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(client, Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = client.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        platform::DrawSunkenFrame(painter, client.adjusted(0, 0, -1, -1), palette());
    }
}
