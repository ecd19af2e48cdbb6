#include "platform/dialogs/plain_text_edit.h"

#include <QMimeData>

namespace platform {

namespace {

bool offers_something(const QMimeData* source) {
    return source && !source->formats().isEmpty();
}

} // namespace

PlainTextEdit::PlainTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

bool PlainTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return offers_something(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void PlainTextEdit::insertFromMimeData(const QMimeData* source) {
    if (offers_something(source)) QPlainTextEdit::insertFromMimeData(source);
}

} // namespace platform
