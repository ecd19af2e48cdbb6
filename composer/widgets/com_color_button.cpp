/*
 * Shows one colour and lets the user replace it. A left press or Space runs ChooseColor, which
 * gets a colour from AskColor, stores it through SetColor and then messages the parent. SetColor
 * alone repaints without telling the parent. The chooser that can stand in for the dialog is
 * shared by all buttons.
 */
#include "composer/widgets/com_color_button.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <optional>

#include "composer/res/com_messages.h"
#include "platform/drawing/frame_edges.h"
#include "platform/messages/message_bus.h"

namespace {

CComColorButton::Chooser& chooser() {
    // A local static is built on first use, so SetChooser works even during static initialisation.
    static CComColorButton::Chooser chooser;
    return chooser;
}

} // namespace

CComColorButton::CComColorButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void CComColorButton::SetColor(COLORREF color) {
    // Keeps the 24 colour bits: 0x12FF8040 is stored as 0xFF8040.
    color_ = color & 0xFFFFFF;
    update();
}

void CComColorButton::SetChooser(Chooser ask) {
    chooser() = std::move(ask);
}

std::optional<COLORREF> CComColorButton::AskColor(COLORREF current, QWidget* parent) {
    if (chooser()) return chooser()(current, parent);
    const QColor chosen = QColorDialog::getColor(ToQColor(current), parent);
    // A cancelled dialog returns an invalid colour, and ChooseColor then changes nothing and sends
    // no message.
    if (!chosen.isValid()) return std::nullopt;
    return FromQColor(chosen);
}

void CComColorButton::ChooseColor() {
    const std::optional<COLORREF> chosen = AskColor(color_, this);
    if (!chosen) return;
    SetColor(*chosen);
    platform::SendMessage(dynamic_cast<platform::MessageTarget*>(parentWidget()),
                          WM_COM_COLORCHANGED);
}

void CComColorButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(color_));
    // A sunken frame: shadow top and left, highlight bottom and right; thicker with focus.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    platform::DrawSunkenFrame(painter, frame, palette());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(frame.adjusted(2, 2, -2, -2));
    }
}

void CComColorButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setFocus();
        ChooseColor();
        // The base class never sees a left press, so the button does not enter its pressed state.
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void CComColorButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) ChooseColor();
    QAbstractButton::keyPressEvent(event);
}
