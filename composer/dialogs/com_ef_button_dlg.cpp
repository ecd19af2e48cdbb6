/*
 * Lets the user tune a bevel effect with two sliders and try it on the selected picture itself.
 * The sliders only change current_; Preview and OK pass it through run() to ApplyEffectToObject
 * with the copy taken in the constructor, and progress messages keep runs_ up to date. Comparing
 * current_ with applied_, together with runs_, decides whether the effect must run again or the
 * picture already shows the values.
 */
#include "composer/dialogs/com_ef_button_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "composer/document/active_document.h"
#include "composer/document/com_image.h"
#include "composer/effects/effect_dispatch.h"
#include "composer/effects/effect_table.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "platform/help/dialog_buttons.h"
#include "platform/settings/settings_store.h"

namespace {

constexpr uint32_t kEfButtonHelpContext = kHelpContextBase + 138;

QSlider* make_slider(int low, int high, int tick, int value, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    // The range has to be set before the value. A new slider covers 0 to 99, so a level of -5 set
    // first would be raised to 0.
    slider->setRange(low, high);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(tick);
    slider->setPageStep(1);
    slider->setValue(value);
    slider->setMinimumWidth(200);
    return slider;
}

/// A slider row: the caption above, the two end labels at its sides.
void add_slider_row(QGridLayout* grid, int row, QLabel* caption, const QString& low,
                    QSlider* slider, const QString& high) {
    caption->setBuddy(slider);
    // Each call fills two grid rows, the caption in the first and the slider in the second, which
    // is why the constructor passes 0 and then 2.
    grid->addWidget(caption, row, 0, 1, 3);
    grid->addWidget(new QLabel(low), row + 1, 0);
    grid->addWidget(slider, row + 1, 1);
    grid->addWidget(new QLabel(high), row + 1, 2);
}

} // namespace

CComEfButtonDlg::CComEfButtonDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Button Effect"));
    // A stored level is a signed DWORD; the setters hold both values to their ranges.
    current_.set_level(int32_t(
        ReadAppRegistryDword(kButtonEffectSection, kButtonEffectLevel, current_.level(), false)));
    current_.set_intensity(
        int32_t(ReadAppRegistryDword(kButtonEffectSection, kButtonEffectIntensity, 1, false)));
    // applied_ equals current_ before anything has run, so OnPreview and accept() also look at
    // runs_ to let the first run through.
    initial_ = current_;
    applied_ = current_;

    level_ = make_slider(-10, 10, 5, current_.level(), this);
    intensity_ = make_slider(1, 8, 1, current_.intensity(), this);
    // Moving a slider only changes the values; Preview and OK run the effect.
    connect(level_, &QSlider::valueChanged, this, [this](int value) { current_.set_level(value); });
    connect(intensity_, &QSlider::valueChanged, this,
            [this](int value) { current_.set_intensity(value); });

    auto* grid = new QGridLayout;
    add_slider_row(grid, 0, new QLabel(tr("&Concave/Convex:"), this), tr("Concave"), level_,
                   tr("Convex"));
    add_slider_row(grid, 2, new QLabel(tr("&Darkness of Shadow:"), this), tr("Bright"), intensity_,
                   tr("Dark"));
    grid->setRowMinimumHeight(2, 24);

    const PreviewButtonColumn column = MakePreviewButtonColumn(this, kEfButtonHelpContext);
    ok_ = column.ok;
    preview_ = column.preview;
    reset_ = column.reset;
    connect(preview_, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(reset_, &QPushButton::clicked, this, [this] { OnReset(); });

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(column.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    on_message(WM_COM_PROGRESS,
               [this](platform::WPARAM kind, platform::LPARAM) { return on_progress(kind); });

    // Taken once, before any run can change the picture, so each later restore leads back to this
    // state. Without an active picture both pointers stay null.
    object_ = GetActiveImageObject();
    if (object_) {
        backup_ = std::make_unique<CComImage>();
        backup_->Copy(*object_);
    }
}

CComEfButtonDlg::~CComEfButtonDlg() = default;

// OK is disabled here and enabled again by on_progress. The override cursor is a stack in Qt, so
// each set needs its matching restore before returning.
bool CComEfButtonDlg::run(bool commit, bool apply) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ok_->setEnabled(false);
    const bool done = ApplyEffectToObject(object_, backup_.get(), kEffectIdButton, &current_, this,
                                          commit, apply, 0, 0);
    QApplication::restoreOverrideCursor();
    return done;
}

// applied_ is stored before the run, so that a cancel reported during it can set the value back to
// initial_.
void CComEfButtonDlg::OnPreview() {
    if (current_ == applied_ && runs_ > 0) return;
    applied_ = current_;
    run(false, true);
}

// The sliders keep their values. With runs_ at 0 the next Preview runs even if they have not
// moved.
void CComEfButtonDlg::OnReset() {
    if (runs_ <= 0) return;
    RestoreObject(object_, backup_.get(), nullptr);
    runs_ = 0;
    applied_ = initial_;
}

void CComEfButtonDlg::accept() {
    // The picture already shows the current values after a matching run: only commit.
    const bool apply = runs_ == 0 || !(current_ == applied_);
    // Cleared first, so that the check after run() sees only a cancel from this run. On failure or
    // cancel the dialog stays open.
    cancelled_ = false;
    setFocus();
    if (run(true, apply) && !cancelled_) QDialog::accept();
}

void CComEfButtonDlg::reject() {
    if (runs_ > 0) RestoreObject(object_, backup_.get(), nullptr);
    QDialog::reject();
}

// QDialog's accept() and reject() both end here, so the slider values are stored after Cancel too.
// A level of -3 is written as 4294967293, and the constructor's cast to int32_t turns it back into
// -3.
void CComEfButtonDlg::done(int result) {
    WriteAppRegistryDword(kButtonEffectSection, kButtonEffectLevel, uint32_t(current_.level()));
    WriteAppRegistryDword(kButtonEffectSection, kButtonEffectIntensity,
                          uint32_t(current_.intensity()));
    QDialog::done(result);
}

// A cancelled run takes one off the count and drops the values recorded for it.
platform::LRESULT CComEfButtonDlg::on_progress(platform::WPARAM kind) {
    if (kind == kProgressDone) {
        ok_->setEnabled(true);
        ++runs_;
    } else if (kind == kProgressCancelled) {
        ok_->setEnabled(true);
        --runs_;
        applied_ = initial_;
        cancelled_ = true;
    }
    return 0;
}
