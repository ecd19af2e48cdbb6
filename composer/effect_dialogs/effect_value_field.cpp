/*
 * Links a slider and a field so that a change in one is copied to the other and passed to the
 * owner's handlers. changed_ receives each accepted value, and settled_ follows when the preview
 * may be redrawn. showing_ is raised around the class's own writes to the widgets, so these are
 * not reported as user changes. Check only reads the field and stores nothing; the owner gets
 * values through changed_ alone.
 */
#include "composer/effect_dialogs/effect_value_field.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>

#include "composer/dialogs/range_spin_box.h"
#include "composer/effect_dialogs/com_effect_options_dlg.h"

namespace {

// One sink serves all the fields, so replacing it affects every open dialog.
EffectValueField::MessageSink& message_sink() {
    static EffectValueField::MessageSink sink;
    return sink;
}

} // namespace

EffectValueField::EffectValueField(QWidget* parent, const QString& label, int low, int high,
                                   int ticks)
    : QObject(parent) {
    label_ = new QLabel(label, parent);
    field_ = new RangeSpinBox(low, high, parent);
    label_->setBuddy(field_);
    if (ticks > 0) {
        slider_ = new QSlider(Qt::Horizontal, parent);
        slider_->setRange(low, high);
        slider_->setTickPosition(QSlider::TicksBelow);
        slider_->setTickInterval(ticks);
        slider_->setPageStep(ticks);
        slider_->setMinimumWidth(140);
        // With a slider present, the label's shortcut goes to the slider instead of the field set
        // above.
        label_->setBuddy(slider_);
        connect(slider_, &QSlider::valueChanged, this, [this](int value) { slid(value); });
        // A drag previews once, when the slider is let go.
        connect(slider_, &QSlider::sliderReleased, this, [this] {
            if (settled_) settled_();
        });
    }
    connect(field_, &QSpinBox::valueChanged, this, [this] { typed(); });
}

EffectValueField::EffectValueField(QWidget* parent, const EffectParam& param)
    : EffectValueField(parent, EffectParamLabel(param), param.low, param.high, param.ticks) {}

// The flag covers both widgets, so a dialog can load its values without calling its own handlers.
void EffectValueField::Show(int value) {
    showing_ = true;
    if (slider_) slider_->setValue(value);
    field_->setValue(value);
    showing_ = false;
}

void EffectValueField::SetHandlers(std::function<void(int)> changed,
                                   std::function<void()> settled) {
    changed_ = std::move(changed);
    settled_ = std::move(settled);
}

void EffectValueField::slid(int value) {
    if (showing_) return;
    showing_ = true;
    field_->setValue(value);
    showing_ = false;
    if (changed_) changed_(value);
    // Dragging from 10 over 12 to 15 calls changed_ for 12 and 15 but settled_ once, on release. A
    // key press has no release to wait for, so settled_ follows here at once.
    if (!slider_->isSliderDown() && settled_) settled_();
}

void EffectValueField::typed() {
    if (showing_) return;
    int value = 0;
    // Stays silent, since a number can pass through unacceptable values while it is being typed;
    // Check reports what remains.
    if (field_->Read(value) != RangeSpinBox::Reading::kInRange) return;
    if (slider_) {
        showing_ = true;
        slider_->setValue(value);
        showing_ = false;
    }
    if (changed_) changed_(value);
    if (settled_) settled_();
}

bool EffectValueField::Check() const {
    int value = 0;
    const RangeSpinBox::Reading reading = field_->Read(value);
    if (reading == RangeSpinBox::Reading::kInRange) return true;
    // window() yields the top-level dialog even when the field sits in a nested widget.
    Tell(field_->window(), reading == RangeSpinBox::Reading::kOutOfRange
                               ? field_->RangeMessage()
                               : tr("Please enter an integer."));
    field_->setFocus();
    field_->selectAll();
    return false;
}

void EffectValueField::AddTo(QGridLayout* grid, int row) const {
    grid->addWidget(label_, row, 0);
    if (slider_) grid->addWidget(slider_, row, 1);
    grid->addWidget(field_, row, 2);
}

void EffectValueField::SetEnabled(bool enabled) {
    label_->setEnabled(enabled);
    if (slider_) slider_->setEnabled(enabled);
    field_->setEnabled(enabled);
}

void EffectValueField::SetMessageSink(MessageSink sink) {
    message_sink() = std::move(sink);
}

void EffectValueField::Tell(QWidget* dialog, const QString& text) {
    if (message_sink())
        message_sink()(dialog, text);
    else
        QMessageBox::warning(dialog, dialog->windowTitle(), text);
}

// Stops at the first failure, so the user gets one message and the focus stays on that field.
bool CheckFields(std::initializer_list<const EffectValueField*> fields) {
    for (const EffectValueField* field : fields)
        if (!field->Check()) return false;
    return true;
}
