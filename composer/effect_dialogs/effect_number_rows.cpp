/*
 * Keeps a slider, a field and a stored parameter in step for each row. A change in either widget
 * goes through slid() or typed(), which store the position, copy it to the other widget and call
 * refresh_. The shared writing_ flag stops that copy from coming back as a second change. Rows
 * have to be added before Show and LayOut, which walk the rows present at the time, and ReadBack
 * stores all the fields together at the end.
 */
#include "composer/effect_dialogs/effect_number_rows.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>

#include "composer/dialogs/range_spin_box.h"

EffectNumberRows::EffectNumberRows(QWidget* dialog, std::function<bool()> active,
                                   std::function<void()> refresh)
    : QObject(dialog), dialog_(dialog), active_(std::move(active)), refresh_(std::move(refresh)) {}

int EffectNumberRows::Add(Row row) {
    Controls controls;
    controls.field = new RangeSpinBox(row.low, row.high, dialog_);
    controls.label = new QLabel(row.label, dialog_);
    controls.label->setBuddy(controls.field);
    if (row.ticks > 0) {
        controls.field->setButtonSymbols(QAbstractSpinBox::NoButtons);
        controls.slider = new QSlider(Qt::Horizontal, dialog_);
        controls.slider->setRange(row.low, row.high);
        controls.slider->setTickPosition(QSlider::TicksBelow);
        controls.slider->setTickInterval(row.ticks);
        controls.slider->setPageStep(row.ticks);
        controls.slider->setMinimumWidth(120);
    }
    if (!row.unit.isEmpty()) controls.unit = new QLabel(row.unit, dialog_);
    controls.row = std::move(row);
    // The handlers capture this index rather than a reference, because a later Add can reallocate
    // rows_ and move its elements.
    const size_t index = rows_.size();
    rows_.push_back(std::move(controls));

    const Controls& added = rows_.back();
    connect(added.field, &QSpinBox::textChanged, this, [this, index] { typed(index); });
    if (added.slider) {
        connect(added.slider, &QSlider::valueChanged, this,
                [this, index](int position) { slid(index, position); });
        // A drag shows its numbers as it goes and the effect once the slider is let go.
        connect(added.slider, &QSlider::sliderReleased, this, [this] {
            // slid() has already stored the position during the drag, so only the refresh is left
            // to do here.
            if (active_()) refresh_();
        });
    }
    return int(index);
}

void EffectNumberRows::Show() {
    // Setting the widgets emits their change signals; with the flag up, these neither store a
    // parameter nor refresh the preview.
    writing_ = true;
    for (Controls& controls : rows_) {
        const int position = controls.row.position();
        controls.field->setValue(position);
        if (controls.slider) controls.slider->setValue(position);
    }
    writing_ = false;
}

void EffectNumberRows::LayOut(QGridLayout* grid, int first_row) const {
    int line = first_row;
    for (const Controls& controls : rows_) {
        grid->addWidget(controls.label, line, 0);
        if (controls.slider) grid->addWidget(controls.slider, line, 1);
        grid->addWidget(controls.field, line, 2);
        if (controls.unit) grid->addWidget(controls.unit, line, 3);
        ++line;
    }
}

void EffectNumberRows::slid(size_t index, int position) {
    if (writing_ || !active_()) return;
    Controls& controls = rows_[index];
    controls.row.store(position);
    // Without the flag, setValue would run typed(), which would store the position again and
    // refresh at every step of a drag.
    writing_ = true;
    controls.field->setValue(position);
    writing_ = false;
    // Keys and clicks on the groove end their move at once; a drag ends on release.
    if (!controls.slider->isSliderDown()) refresh_();
}

// A number out of range leaves both the slider and the stored parameter at the last accepted
// position.
void EffectNumberRows::typed(size_t index) {
    if (writing_ || !active_()) return;
    Controls& controls = rows_[index];
    int position = 0;
    switch (controls.field->Read(position)) {
    case RangeSpinBox::Reading::kInRange:
        controls.row.store(position);
        if (controls.slider) {
            writing_ = true;
            controls.slider->setValue(position);
            writing_ = false;
        }
        refresh_();
        break;
    case RangeSpinBox::Reading::kOutOfRange:
        tell(controls.field->RangeMessage());
        break;
    case RangeSpinBox::Reading::kNotANumber:
        // Empty while the user types over it: nothing to take or refuse yet.
        break;
    }
}

// Works in two passes, so a refused field keeps this call from storing any row. If row 0 reads
// well and row 1 does not, row 0 is not stored either.
bool EffectNumberRows::ReadBack() {
    std::vector<int> positions(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        RangeSpinBox* field = rows_[i].field;
        const RangeSpinBox::Reading reading = field->Read(positions[i]);
        // Only the first bad field is reported; the return below ends the loop before a second
        // message can appear.
        if (reading == RangeSpinBox::Reading::kInRange) continue;
        tell(reading == RangeSpinBox::Reading::kOutOfRange ? field->RangeMessage()
                                                           : tr("Please enter an integer."));
        field->setFocus();
        field->selectAll();
        return false;
    }
    for (size_t i = 0; i < rows_.size(); ++i)
        rows_[i].row.store(positions[i]);
    return true;
}

void EffectNumberRows::tell(const QString& text) {
    if (message_)
        message_(text);
    else
        QMessageBox::warning(dialog_, dialog_->windowTitle(), text);
}
