#include "animator/transition_dialog/anm_up_down_edit.h"

#include <QLineEdit>

#include <algorithm>
#include <limits>

CAnmUpDownEdit::CAnmUpDownEdit(int id, QWidget* parent) : QSpinBox(parent) {
    setObjectName(QString::number(id));
    // A non-negative range lets the box take digits only, of any value an int holds.
    setRange(0, std::numeric_limits<int>::max());
    setGroupSeparatorShown(false);
    setAccelerated(false);
    setMinimumWidth(64);
}

void CAnmUpDownEdit::SetStepRange(int low, int high) {
    m_low = low;
    m_high = high;
}

void CAnmUpDownEdit::SetPosition(int position) {
    setValue(position);
}

std::optional<int> CAnmUpDownEdit::ReadValue() const {
    bool ok = false;
    const int value = cleanText().toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

void CAnmUpDownEdit::stepBy(int steps) {
    // The arrows start from the box's number brought into their range.
    const int from = std::clamp(ReadValue().value_or(m_low), m_low, m_high);
    const int to = std::clamp(from + steps, m_low, m_high);
    setValue(to);
    lineEdit()->selectAll();
    if (onStepped) onStepped(to);
}

QAbstractSpinBox::StepEnabled CAnmUpDownEdit::stepEnabled() const {
    const int value = ReadValue().value_or(m_low);
    StepEnabled enabled = StepNone;
    if (value < m_high) enabled |= StepUpEnabled;
    if (value > m_low) enabled |= StepDownEnabled;
    return enabled;
}
