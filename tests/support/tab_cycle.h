#pragma once
// Walks Tab around a shown window as a keyboard user does: each press must go on to
// another visible control of the window, and the walk must come back to where it began.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <string>

#include "support/busy_machine.h"

/// Presses Tab from the control that has the focus in `window` until the focus is back
/// on it; gives what went wrong, or "" when the walk came around. `most` bounds the presses.
inline std::string WalkTabAround(QWidget& window, int most = 100) {
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window, test_support::kBusyMachineWaitMs))
        return "the window is not active";
    QWidget* const start = QApplication::focusWidget();
    if (!start || !window.isAncestorOf(start)) return "no control of the window has the focus";
    const auto name = [](const QWidget* w) {
        return w->metaObject()->className() + std::string(" ") + w->objectName().toStdString();
    };
    QWidget* now = start;
    for (int press = 1; press <= most; ++press) {
        QTest::keyClick(now, Qt::Key_Tab);
        QWidget* const next = QApplication::focusWidget();
        const std::string at = "Tab " + std::to_string(press) + " from " + name(now);
        if (!next || (next != &window && !window.isAncestorOf(next)))
            return at + " left the window";
        if (!next->isVisible()) return at + " went to the hidden " + name(next);
        if (next == now) return at + " stayed there";
        if (next == start) return "";
        now = next;
    }
    return "Tab did not come back to " + name(start) + " in " + std::to_string(most) + " presses";
}
