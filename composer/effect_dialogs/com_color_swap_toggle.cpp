/*
 * Draws a two-state icon button and tells a message target of each flip. Clicks and the space bar
 * both go through Toggle, which changes the state, asks for a repaint and then sends the new
 * state; Init sets the state without sending anything. The frame follows the focus.
 */
#include "composer/effect_dialogs/com_color_swap_toggle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "composer/effect_dialogs/dialog_icons.h"
#include "composer/res/com_messages.h"
#include "platform/drawing/frame_edges.h"

CComColorSwapToggle::CComColorSwapToggle(QWidget* parent)
    : QWidget(parent), plain_(DialogIcon(935)), swapped_(DialogIcon(938)) {
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void CComColorSwapToggle::Init(int state, platform::MessageTarget* notify) {
    state_ = state;
    notify_ = notify;
    setToolTip(tr("Change color 1 and color 2"));
    update();
}

void CComColorSwapToggle::Toggle() {
    // Any nonzero state from Init counts as swapped, and a flip leaves only 0 or 1: 5 becomes 0,
    // then 1.
    state_ = state_ ? 0 : 1;
    update();
    if (notify_) platform::SendMessage(notify_, WM_COM_SWAPTOGGLED, platform::WPARAM(state_), 0);
}

void CComColorSwapToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap& icon = state_ ? swapped_ : plain_;
    painter.drawPixmap((width() - icon.width()) / 2, (height() - icon.height()) / 2, icon);
    if (!framed_) return;
    // A sunken frame: shadow at the top left, highlight at the bottom right.
    platform::DrawSunkenFrame(painter, rect().adjusted(0, 0, -1, -1), palette());
}

void CComColorSwapToggle::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    framed_ = true;
    update();
}

void CComColorSwapToggle::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    framed_ = false;
    update();
}

void CComColorSwapToggle::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    Toggle();
    setFocus(Qt::MouseFocusReason);
    // setFocus brings no focusInEvent when the button already has the focus, so the frame is set
    // here as well.
    framed_ = true;
}

void CComColorSwapToggle::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        Toggle();
        framed_ = true;
    }
    QWidget::keyPressEvent(event);
}
