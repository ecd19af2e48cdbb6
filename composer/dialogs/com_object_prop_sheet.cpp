/*
 * Edits the bounding rectangle and transparency of one canvas object through a page of number
 * boxes and a sheet around it. LoadFromObject puts the object's values into the page, and each
 * edit that reads back cleanly goes into the page's fields_ and marks it modified. Apply and OK
 * then send a message to the view, and ApplyToObject carries fields_ into the object. The writing_
 * flag separates the page's own writes from the user's, and the modified flag drives the Apply
 * button.
 */
#include "composer/dialogs/com_object_prop_sheet.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "composer/dialogs/range_spin_box.h"
#include "composer/document/com_dib.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "platform/help/help_key.h"

namespace {

QLabel* sheet_buddy_label(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The division drops the fraction, so any alpha below 255 shows at least 1 percent: 254 gives 100
// - 99 = 1.
int TransparencyFromAlpha(uint8_t alpha) {
    return 100 - alpha * 100 / 255;
}

// The clamp keeps the result within 0..255, so the cast cannot wrap. A percentage survives the
// trip through alpha and back: 22 gives 255 - 56 = 199, and 199 shows as 100 - 78 = 22 again.
uint8_t AlphaFromTransparency(int transparency) {
    return uint8_t(255 - std::clamp(transparency, 0, 100) * 255 / 100);
}

CComObjectPropPage::CComObjectPropPage(platform::MessageTarget* view, QWidget* parent)
    : QWidget(parent), view_(view),
      x_(new RangeSpinBox(-kObjectPositionLimit, kObjectPositionLimit)),
      y_(new RangeSpinBox(-kObjectPositionLimit, kObjectPositionLimit)),
      width_(new RangeSpinBox(1, kObjectSideLimit)), height_(new RangeSpinBox(1, kObjectSideLimit)),
      transparency_(new RangeSpinBox(0, 100)), slider_(new QSlider(Qt::Horizontal)) {
    slider_->setRange(0, 100);
    slider_->setPageStep(10);

    auto* position = new QGroupBox(tr("Position"));
    auto* position_grid = new QGridLayout(position);
    position_grid->addWidget(sheet_buddy_label(tr("&X:"), x_), 0, 0);
    position_grid->addWidget(x_, 0, 1);
    position_grid->addWidget(sheet_buddy_label(tr("&Y:"), y_), 1, 0);
    position_grid->addWidget(y_, 1, 1);

    auto* size = new QGroupBox(tr("Size"));
    auto* size_grid = new QGridLayout(size);
    size_grid->addWidget(sheet_buddy_label(tr("&Width:"), width_), 0, 0);
    size_grid->addWidget(width_, 0, 1);
    size_grid->addWidget(sheet_buddy_label(tr("&Height:"), height_), 1, 0);
    size_grid->addWidget(height_, 1, 1);
    size_grid->addWidget(new QLabel(tr("pixels")), 0, 2, 2, 1);

    auto* transparency = new QGroupBox(tr("&Transparency"));
    auto* transparency_row = new QHBoxLayout(transparency);
    transparency_row->addWidget(slider_, 1);
    transparency_row->addWidget(transparency_);
    transparency_row->addWidget(new QLabel(tr("%")));

    auto* top = new QHBoxLayout;
    top->addWidget(position);
    top->addWidget(size);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(transparency);
    layout->addStretch();

    // The text signal is used because a field can be emptied or hold a lone sign, and
    // field_changed has to see those states too, not just new numbers.
    for (RangeSpinBox* box : {x_, y_, width_, height_})
        connect(box, &QSpinBox::textChanged, this, [this] { field_changed(); });
    connect(transparency_, &QSpinBox::textChanged, this, [this] { transparency_typed(); });
    connect(slider_, &QSlider::valueChanged, this,
            [this](int position) { slider_moved(position); });

    SetFields(fields_);
}

void CComObjectPropPage::SetFields(const ComObjectFields& fields) {
    fields_ = fields;
    // Without the flag every setValue below would run field_changed, which would read a
    // half-filled page, overwrite fields_ and perhaps bring up a message.
    writing_ = true;
    x_->setValue(fields.x);
    y_->setValue(fields.y);
    width_->setValue(fields.width);
    height_->setValue(fields.height);
    transparency_->setValue(fields.transparency);
    // The box is given the value as it is, but the slider can only stand within 0..100.
    slider_->setValue(std::clamp(fields.transparency, 0, 100));
    writing_ = false;
    SetModified(false);
}

bool CComObjectPropPage::ReadBack() {
    // Read into a local and stored only after all five boxes pass, so a refused height does not
    // leave fields_ with a new X beside an old height.
    ComObjectFields read;
    int* targets[] = {&read.x, &read.y, &read.width, &read.height, &read.transparency};
    RangeSpinBox* boxes[] = {x_, y_, width_, height_, transparency_};
    for (int i = 0; i < 5; ++i) {
        const RangeSpinBox::Reading reading = boxes[i]->Read(*targets[i]);
        if (reading == RangeSpinBox::Reading::kInRange) continue;
        tell(reading == RangeSpinBox::Reading::kOutOfRange ? boxes[i]->RangeMessage()
                                                           : tr("Please enter an integer."));
        boxes[i]->setFocus();
        boxes[i]->selectAll();
        return false;
    }
    fields_ = read;
    return true;
}

bool CComObjectPropPage::OnApply() {
    if (!ReadBack()) return false;
    // ReadBack has to come first, because the receiver takes the values from fields_ through
    // ApplyToObject and not from the message.
    platform::SendMessage(view_, WM_COM_OBJECTPROPERTIES, 0, 0);
    // When the view has called ApplyToObject the flag is already clear, and this call then returns
    // without running the handler again.
    SetModified(false);
    return true;
}

void CComObjectPropPage::SetModified(bool modified) {
    // The handler runs on a real change only, so typing ten digits enables the Apply button once.
    if (modified == modified_) return;
    modified_ = modified;
    if (on_modified_) on_modified_(modified);
}

void CComObjectPropPage::field_changed() {
    if (writing_) return;
    // A field left empty or with a lone sign is still being typed: telling the user now
    // would interrupt every new value typed over the old one.
    int value = 0;
    for (const RangeSpinBox* box : {x_, y_, width_, height_, transparency_})
        if (box->Read(value) == RangeSpinBox::Reading::kNotANumber) return;
    // A successful read updates fields_ at every edit, ahead of Apply; the object itself stays as
    // it was until ApplyToObject runs. A number beyond its range is told at the key that makes it
    // so: in the width, 500 passes and 5000 is refused.
    if (ReadBack()) SetModified(true);
}

void CComObjectPropPage::slider_moved(int position) {
    if (writing_) return;
    // The field follows the slider and reports the change as if typed.
    transparency_->setValue(position);
}

void CComObjectPropPage::transparency_typed() {
    if (writing_) return;
    int value = 0;
    if (transparency_->Read(value) == RangeSpinBox::Reading::kInRange) {
        // The flag stops slider_moved from writing the number back into the box while it is being
        // typed. It must be down again before field_changed, which would otherwise return at once
        // and leave the page unmodified. A number such as 150 leaves the slider where it is.
        writing_ = true;
        slider_->setValue(value);
        writing_ = false;
    }
    field_changed();
}

void CComObjectPropPage::tell(const QString& text) {
    if (message_)
        message_(text);
    else
        QMessageBox::warning(this, window()->windowTitle(), text);
}

CComObjectPropSheet::CComObjectPropSheet(platform::MessageTarget* view, QWidget* parent)
    : QDialog(parent), page_(new CComObjectPropPage(view)), tabs_(new QTabWidget) {
    setWindowTitle(tr("Object Properties"));
    tabs_->addTab(page_, tr("General"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Apply);
    apply_ = buttons->button(QDialogButtonBox::Apply);
    apply_->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, [this] { page_->OnApply(); });
    // The button follows the page's flag from here on. It starts disabled because the handler is
    // not called for a state that was there before it was set.
    page_->SetModifiedHandler([this](bool modified) { apply_->setEnabled(modified); });
    platform::SetHelpContext(this, [] { return kHelpContextBase + 211; });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

void CComObjectPropSheet::LoadFromObject(const CComDib& object) {
    RECT bound;
    object.GetBoundRect(bound);
    page_->SetFields({bound.left, bound.top, bound.right - bound.left, bound.bottom - bound.top,
                      TransparencyFromAlpha(object.GetAlpha())});
}

void CComObjectPropSheet::ApplyToObject(CComDib& object) {
    const ComObjectFields& f = page_->GetFields();
    CComQuad quad;
    object.GetQuad(quad);
    // Measured before any scaling, so both comparisons below are against the object as it stood.
    // For bounds 10, 20 to 110, 70 and fields 10, 20, 200, 50, the width 100 differs from 200: the
    // quad is scaled to 200 by 50 and the object then put at 10, 20.
    const RECT bound = quad.GetBoundRect();
    const bool resized =
        bound.right - bound.left != f.width || bound.bottom - bound.top != f.height;
    if (resized) {
        quad.Scale(f.width, f.height);
        object.SetQuadEx(quad, 1);
    }
    // A change of X or Y alone skips the scaling and only moves the object; a resize is always
    // followed by the move, even when X and Y are unchanged.
    if (resized || bound.left != f.x || bound.top != f.y) object.MoveTo(f.x, f.y);
    object.SetAlpha(AlphaFromTransparency(f.transparency));
    page_->SetModified(false);
}

void CComObjectPropSheet::accept() {
    // OK applies the page even when it is not marked modified, so the view gets the message on
    // every OK whose fields read back.
    if (!page_->OnApply()) return;
    QDialog::accept();
}
