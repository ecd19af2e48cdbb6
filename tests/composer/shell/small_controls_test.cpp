/*
 * Checks small parts of the shell one at a time: integer clamping, filling the area around a
 * rectangle, an edit field that handles its own editing keys, and a button drawn as a frame
 * control. Each test builds its own objects, so their order does not matter. Key handling is
 * driven by a helper that imitates the way Qt offers a key first to the focused widget and then to
 * window shortcuts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QShortcut>

#include "composer/shell/com_accel_edit.h"
#include "composer/shell/com_clamp.h"
#include "composer/shell/com_frame_ctrl_button.h"
#include "composer/shell/frame_drawing.h"

namespace {

// The clamps change the value through the pointer, and both limits are allowed results: 8 rises to
// 9, 300 drops to 256, and 9 and 256 stay as they are.
TEST(Clamp, BelowLowAndAtOrAboveHigh) {
    struct Case {
        int value, low, high, expected;
    };
    for (const Case& c : {Case{256, 9, 256, 256}, Case{8, 9, 256, 9}, Case{300, 9, 256, 256},
                          Case{9, 9, 256, 9}, Case{-5, -3, 3, -3}}) {
        int value = c.value;
        ClampInt(&value, c.low, c.high);
        EXPECT_EQ(value, c.expected) << c.value;
    }
    unsigned big = unsigned(-1); // "negative" compares as huge without sign
    ClampUInt(&big, 4, 100);
    EXPECT_EQ(big, 100u);
    unsigned small = 2;
    ClampUInt(&small, 4, 100);
    EXPECT_EQ(small, 4u);
}

TEST(FrameDrawing, FillAround) {
    QImage image(10, 8, QImage::Format_ARGB32);
    const QPalette palette = QGuiApplication::palette();
    // Black marks the pixels that the fill must leave alone.
    image.fill(Qt::black);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        FillAroundRect(painter, QRect(0, 0, 10, 8), QRect(2, 2, 4, 3));
    }
    const QRgb face = palette.color(QPalette::Button).rgb();
    EXPECT_EQ(image.pixel(0, 0), face);
    EXPECT_EQ(image.pixel(9, 7), face);
    // The hole starts at (2, 2) and is 4 by 3, so it covers columns 2 to 5 and rows 2 to 4. Its
    // last pixel is (5, 4), and (6, 4) is already filled.
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(5, 4), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(6, 4), face);
}

// Sends the override event first. If that comes back unaccepted and a window shortcut matches, the
// shortcut is fired and the key press is never sent, so a key has one effect or the other.
void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = {}) {
    QKeyEvent override_event(QEvent::ShortcutOverride, key, modifiers);
    QApplication::sendEvent(widget, &override_event);
    if (!override_event.isAccepted()) {
        // Not claimed by the widget: a window shortcut may take the key.
        QKeySequence sequence(QKeyCombination(modifiers, Qt::Key(key)));
        for (QShortcut* shortcut : widget->window()->findChildren<QShortcut*>())
            if (shortcut->key() == sequence) {
                emit shortcut->activated();
                return;
            }
    }
    QKeyEvent press_event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press_event);
}

TEST(AccelEdit, RunsEditingKeysItselfAndSwallowsTheOthers) {
    QMainWindow window;
    auto* edit = new CComAccelEdit(&window);
    window.setCentralWidget(edit);
    int saves = 0;
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &window);
    QObject::connect(save, &QShortcut::activated, [&] { ++saves; });
    window.show();
    edit->setFocus();

    edit->setText("abcd");
    // With the caret after the a, Delete removes the b.
    edit->setCursorPosition(1);
    press(edit, Qt::Key_Delete); // deletes the character after the caret
    EXPECT_EQ(edit->text(), "acd");
    press(edit, Qt::Key_S, Qt::ControlModifier); // the frame's Save does not act
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(edit->text(), "acd");
    press(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), "acd");
    press(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "");
    press(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "acd");
    // Moves the caret to the end without selecting, so the typed q is appended and replaces
    // nothing.
    edit->end(false);
    press(edit, Qt::Key_Q, Qt::NoModifier, "q"); // not in the table: ordinary typing
    EXPECT_EQ(edit->text(), "acdq");
    // A command id that the field does not handle must be reported as not run.
    EXPECT_FALSE(edit->OnCommand(57603));
}

TEST(FrameCtrlButton, DrawsPushedWhileDown) {
    CComFrameCtrlButton button;
    button.SetFrameControl(DFC_SCROLL, DFCS_SCROLLLEFT);
    // The drawn state is the configured state, with the pushed flag added while the button is
    // down.
    EXPECT_EQ(button.DrawnState(), DFCS_SCROLLLEFT);
    button.setDown(true);
    EXPECT_EQ(button.DrawnState(), DFCS_SCROLLLEFT | DFCS_PUSHED);
    button.resize(16, 16);
    EXPECT_FALSE(button.grab().isNull()); // paints without a screen
}

} // namespace
