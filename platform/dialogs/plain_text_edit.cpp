/*
 * A text box that filters pasted data and key presses before QPlainTextEdit sees them.
 */
#include "platform/dialogs/plain_text_edit.h"

#include <QKeyEvent>
#include <QMimeData>

namespace platform {

namespace {

// Both paste overrides ask this first, so the base class never meets null or formatless data.
bool offers_something(const QMimeData* source) {
    return source && !source->formats().isEmpty();
}

bool is_mnemonic_key(const QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Alt with an arrow key carries no text, so it still reaches the editor.
    return (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) &&
           !event->text().isEmpty();
}

} // namespace

PlainTextEdit::PlainTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

bool PlainTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return offers_something(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void PlainTextEdit::insertFromMimeData(const QMimeData* source) {
    if (offers_something(source)) QPlainTextEdit::insertFromMimeData(source);
}

void PlainTextEdit::keyPressEvent(QKeyEvent* event) {
    if (is_mnemonic_key(event)) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace platform
