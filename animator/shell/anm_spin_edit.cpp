/*
 * Lets free text and whole-number arrow steps share one edit. A step reads the number the text
 * starts with, adds the step inside the range and writes the result back, so the text itself is
 * the only store of the value. Typed and stepped changes alike reach onTextChanged through the
 * line edit's textChanged signal.
 */
#include "animator/shell/anm_spin_edit.h"

#include <QLineEdit>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <system_error>

AnmSpinEdit::AnmSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setAccelerated(true);
    // Room for the longest number the dialogs take, beside the arrows.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-0000000")) + 24);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (onTextChanged) onTextChanged(text);
    });
}

void AnmSpinEdit::SetRange(int low, int high) {
    m_low = low;
    m_high = std::max(low, high);
}

void AnmSpinEdit::SetText(const QString& text) {
    if (lineEdit()->text() != text) lineEdit()->setText(text);
}

int AnmSpinEdit::current() const {
    return std::clamp(LeadingInteger(text()), m_low, m_high);
}

void AnmSpinEdit::stepBy(int steps) {
    const long long next = (long long)current() + (long long)steps * m_step;
    SetText(QString::number(std::clamp<long long>(next, m_low, m_high)));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled AnmSpinEdit::stepEnabled() const {
    if (!isEnabled() || isReadOnly()) return StepNone;
    const int value = current();
    StepEnabled enabled = StepNone;
    if (value > m_low) enabled |= StepDownEnabled;
    if (value < m_high) enabled |= StepUpEnabled;
    return enabled;
}

int LeadingInteger(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    const long long value = std::strtoll(bytes.constData(), nullptr, 10);
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

double LeadingNumber(const QString& text) {
    // Read with a decimal point whatever the user's locale, as the dialogs write numbers.
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // from_chars takes a minus sign but no plus sign.
    if (first != last && *first == '+') ++first;
    double value = 0;
    if (std::from_chars(first, last, value, std::chars_format::general).ec != std::errc()) return 0;
    // from_chars also reads inf and nan as numbers; they become 0 here.
    return std::isfinite(value) ? value : 0;
}
