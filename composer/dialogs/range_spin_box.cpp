#include "composer/dialogs/range_spin_box.h"

#include <algorithm>

namespace {

/// The largest magnitude that can be typed: beyond any range of the pages, small enough
/// that the field keeps a small width.
constexpr int kTypedLimit = 99999;

} // namespace

RangeSpinBox::RangeSpinBox(int low, int high, QWidget* parent)
    : QSpinBox(parent), low_(low), high_(high) {
    // The spin box's own range only bounds what can be typed; the page's range is checked
    // when the page is read.
    setRange(std::min(low, -kTypedLimit), std::max(high, kTypedLimit));
    setValue(low);
}

RangeSpinBox::Reading RangeSpinBox::Read(int& value) const {
    bool number = false;
    value = cleanText().trimmed().toInt(&number);
    if (!number) return Reading::kNotANumber;
    return value >= low_ && value <= high_ ? Reading::kInRange : Reading::kOutOfRange;
}

QString RangeSpinBox::RangeMessage() const {
    return tr("Please enter an integer between %1 and %2.").arg(low_).arg(high_);
}

void RangeSpinBox::stepBy(int steps) {
    // An out-of-range typed value steps back into the range at once.
    setValue(std::clamp(value() + steps, low_, high_));
    selectAll();
}

QAbstractSpinBox::StepEnabled RangeSpinBox::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (value() < high_) enabled |= StepUpEnabled;
    if (value() > low_) enabled |= StepDownEnabled;
    return enabled;
}
