/*
 * Sends hand-built Qt mouse events with sendEvent, which returns after the widget has handled
 * them, so a test can check the result on its next line. Click and Drag are fixed sequences of
 * Mouse calls.
 */
#pragma once
// Mouse events sent straight to a widget, with the button state a drag needs.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace anm_view_test {

inline void Mouse(QWidget* widget, QEvent::Type type, QPoint point,
                  Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Qt expects the buttons held after the event: a press already counts its own button, a
    // release leaves none, and a move reports the left button whatever `button` says.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                  : type == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton)
                                                              : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(point), QPointF(widget->mapToGlobal(point)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void Click(QWidget* widget, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton) {
    Mouse(widget, QEvent::MouseButtonPress, point, button, modifiers);
    Mouse(widget, QEvent::MouseButtonRelease, point, button, modifiers);
}

/// Press at `from`, move in steps to `to`, release there.
inline void Drag(QWidget* widget, QPoint from, QPoint to,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    // Multiplying before dividing makes the fourth move land exactly on `to`; a distance of 10
    // gives offsets 3, 5, 8 and 10, as QPoint division rounds.
    for (int step = 1; step <= 4; ++step)
        Mouse(widget, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton, modifiers);
    Mouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, modifiers);
}

} // namespace anm_view_test
