/*
 * Drives a star-beam effect on the selected picture from a modeless dialog. The controls write
 * into current_, and Preview and OK hand it to ApplyEffectToObject together with the copy taken in
 * showEvent, while clicks arriving as WM_COM_CROSSAT draw single stars straight onto the shown
 * image. The end of a run comes back through WM_COM_PROGRESS. The fields runs_, spot_applied_ and
 * spot_recorded_ tell whether there is anything to put back. They have to be settled before the
 * window hides after OK, because hideEvent restores whatever still counts as changed.
 */
#include "composer/dialogs/com_cross_dlg.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "composer/document/active_document.h"
#include "composer/document/com_image.h"
#include "composer/document/undo_actions.h"
#include "composer/effects/effect_dispatch.h"
#include "composer/effects/effect_factory.h"
#include "composer/effects/effect_table.h"
#include "composer/res/com_messages.h"
#include "effects/sparkle.h"
#include "platform/help/dialog_buttons.h"
#include "platform/messages/wait_cursor.h"

using platform::LPARAM;
using platform::LRESULT;
using platform::SendMessage;
using platform::WPARAM;

namespace {

/// The foreground colour of the Color Palette bar.
uint32_t foreground_colour() {
    uint32_t foreground = 0;
    uint32_t background = 0;
    GetPaletteColors(foreground, background);
    return foreground;
}

} // namespace

// initialised_ stays false until the last line, so values set while the controls are built and
// filled do not reach current_ through the signal handlers. The controls must exist before
// reset_parameters, which shows the defaults in them.
CComEfCrossDlg::CComEfCrossDlg(CrossDialogHost host, QWidget* parent)
    : QDialog(parent), host_(std::move(host)) {
    setWindowTitle(tr("Effect: Cross"));
    setModal(false);
    build_controls();
    on_message(WM_COM_PROGRESS, [this](WPARAM kind, LPARAM) { return on_progress(kind); });
    on_message(WM_COM_CROSSAT, [this](WPARAM object, LPARAM point) {
        if (const auto* at = reinterpret_cast<const dPoint*>(point))
            ApplyAtPoint(reinterpret_cast<CComDib*>(object), at->x, at->y);
        return LRESULT(0);
    });
    reset_parameters();
    initialised_ = true;
}

CComEfCrossDlg::~CComEfCrossDlg() = default;

// Slider and edit update each other without looping, because Qt emits valueChanged only for a new
// value: moving the slider to 40 sets the edit to 40, which sets the slider to 40 again and stops
// there. The handlers capture control by value, so values_ may reallocate as rows are added.
void CComEfCrossDlg::add_value(QWidget* parent, int32_t kroEffectCross::*field, int maximum,
                               int tick) {
    ValueControl control{new QSlider(Qt::Horizontal, parent), new QSpinBox(parent), field};
    control.slider->setRange(0, maximum);
    control.slider->setTickInterval(tick);
    control.slider->setTickPosition(QSlider::TicksBelow);
    control.slider->setMinimumWidth(160);
    control.edit->setRange(0, maximum);
    control.edit->setAlignment(Qt::AlignRight);
    // A slider move stores its position and refreshes the edit; a value typed in the edit
    // is stored and moves the slider.
    connect(control.slider, &QSlider::valueChanged, this, [this, control](int value) {
        if (!initialised_) return;
        current_.*control.field = value;
        control.edit->setValue(value);
    });
    connect(control.edit, &QSpinBox::valueChanged, this, [this, control](int value) {
        if (!initialised_) return;
        current_.*control.field = value;
        control.slider->setValue(value);
    });
    values_.push_back(control);
}

void CComEfCrossDlg::build_controls() {
    auto* beams_box = new QGroupBox(tr("Beams"), this);
    auto* beams_row = new QHBoxLayout(beams_box);
    beams_ = new QButtonGroup(this);
    for (int beams : {4, 6, 8}) {
        auto* button = new QRadioButton(QString::number(beams), beams_box);
        // The beam count serves as the button id, so idClicked delivers 4, 6 or 8 directly and
        // show_parameters can find the button from current_.beams.
        beams_->addButton(button, beams);
        beams_row->addWidget(button);
    }
    beams_row->addStretch(1);
    connect(beams_, &QButtonGroup::idClicked, this, [this](int beams) {
        if (initialised_) current_.beams = beams;
    });

    auto* grid = new QGridLayout;
    const struct {
        const char* label;
        int32_t kroEffectCross::*field;
        int maximum;
        int tick;
    } rows[] = {{"&Angle:", &kroEffectCross::angle, 360, 36},
                {"&Density:", &kroEffectCross::density, 100, 10},
                {"&Size:", &kroEffectCross::size, 100, 10},
                {"&Threshold:", &kroEffectCross::threshold, 254, 20},
                {"&Luminosity:", &kroEffectCross::luminosity, 100, 10}};
    for (const auto& row : rows) {
        add_value(this, row.field, row.maximum, row.tick);
        // Read once before the label goes in, since adding it makes rowCount() grow and would push
        // the slider and edit onto other rows.
        const int at = grid->rowCount();
        auto* label = new QLabel(tr(row.label), this);
        label->setBuddy(values_.back().edit);
        grid->addWidget(label, at, 0);
        grid->addWidget(values_.back().slider, at, 1);
        grid->addWidget(values_.back().edit, at, 2);
    }
    colour_kind_ = new QComboBox(this);
    // The position in this list is the stored value, so "Rainbow" gives colour_kind 3.
    // ApplyAtPoint casts that number to dSparkleColorType, so the order must match that
    // enumeration.
    colour_kind_->addItems({tr("Natural"), tr("Foreground Color"), tr("Random"), tr("Rainbow")});
    auto* colour_label = new QLabel(tr("&Color:"), this);
    colour_label->setBuddy(colour_kind_);
    const int colour_row = grid->rowCount();
    grid->addWidget(colour_label, colour_row, 0);
    grid->addWidget(colour_kind_, colour_row, 1, 1, 2);
    connect(colour_kind_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (initialised_ && index >= 0) current_.colour_kind = index;
    });

    spot_ = new QPushButton(tr("SPOT"), this);
    spot_->setCheckable(true);
    spot_->setToolTip(tr("Click the picture to put one cross there"));

    auto* controls = new QVBoxLayout;
    controls->addWidget(beams_box);
    controls->addLayout(grid);
    auto* spot_row = new QHBoxLayout;
    spot_row->addWidget(spot_);
    spot_row->addStretch(1);
    controls->addLayout(spot_row);

    const PreviewButtonColumn buttons = MakePreviewButtonColumn(this, kHelpContext);
    ok_ = buttons.ok;
    preview_ = buttons.preview;
    reset_ = buttons.reset;
    connect(preview_, &QPushButton::clicked, this, &CComEfCrossDlg::OnPreview);
    connect(reset_, &QPushButton::clicked, this, &CComEfCrossDlg::OnReset);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(controls, 1);
    layout->addLayout(buttons.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Forgets earlier runs and stars without touching the picture, so changes have to be committed or
// restored beforehand. OK is enabled again here because run_effect leaves it disabled until a
// progress message arrives.
void CComEfCrossDlg::reset_parameters() {
    const kroEffectCross defaults;
    current_ = defaults;
    last_applied_ = defaults;
    runs_ = 0;
    cancelled_ = false;
    spot_applied_ = false;
    current_.colour = foreground_colour();
    show_parameters();
    spot_->setChecked(false);
    ok_->setEnabled(true);
    preview_->setEnabled(true);
}

// Mutes the handlers while the controls are filled, then puts the earlier flag back instead of
// true, so a call from the constructor leaves it false.
void CComEfCrossDlg::show_parameters() {
    const bool initialised = std::exchange(initialised_, false);
    if (QAbstractButton* button = beams_->button(current_.beams)) button->setChecked(true);
    for (const ValueControl& control : values_) {
        control.slider->setValue(current_.*control.field);
        control.edit->setValue(current_.*control.field);
    }
    colour_kind_->setCurrentIndex(current_.colour_kind);
    initialised_ = initialised;
}

void CComEfCrossDlg::SetSpot(bool down) {
    spot_->setChecked(down);
}

// Uses click() because idClicked does not fire for setChecked(). A count without a button, such as
// 5, changes nothing.
void CComEfCrossDlg::SetBeams(int beams) {
    if (QAbstractButton* button = beams_->button(beams)) button->click();
}

// The edit limits the value to 0..100, and its handler then stores it and moves the slider.
void CComEfCrossDlg::SetSize(int size) {
    for (const ValueControl& control : values_)
        if (control.field == &kroEffectCross::size) control.edit->setValue(size);
}

platform::MessageTarget* CComEfCrossDlg::active_view() const {
    return host_.active_view ? host_.active_view() : nullptr;
}

void CComEfCrossDlg::tell(const char* text) const {
    if (host_.message)
        host_.message(tr(text));
    else
        QMessageBox::information(const_cast<CComEfCrossDlg*>(this), QString(), tr(text));
}

// A spontaneous event comes from the window system, for example when a minimised window is
// restored. It must not start a new session, since the copy would then be taken from a picture
// that may already show a preview.
void CComEfCrossDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    reset_parameters();
    spot_recorded_ = false;
    backup_.reset();
    object_ = GetActiveImageObject();
    if (object_) {
        // The clone stays owned here until the cast has succeeded. If it is not a CComImage it is
        // freed and backup_ stays empty, which makes ApplyAtPoint ignore clicks.
        std::unique_ptr<CComDib> clone(object_->Clone());
        backup_.reset(dynamic_cast<CComImage*>(clone.get()));
        if (backup_) clone.release();
    }
    SendMessage(active_view(), WM_COM_SETTOOLMODE, 8, 1);
    if (host_.enable_bars) host_.enable_bars(false);
}

// After OK or Cancel the state is already settled, so the restore does nothing. It must still run
// before object_ and backup_ are cleared, because it needs both.
void CComEfCrossDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (event->spontaneous()) return;
    // Hidden neither by OK nor by Cancel: nothing may stay half done.
    restore_if_changed();
    settle();
    backup_.reset();
    object_ = nullptr;
    SendMessage(active_view(), WM_COM_SETTOOLMODE, 8, 0);
    if (host_.enable_bars) host_.enable_bars(true);
}

// The foreground colour is read again for each run, so a change in the palette while the dialog is
// open takes effect. OK stays disabled until on_progress reports how the run ended or the dialog
// is shown anew.
bool CComEfCrossDlg::run_effect(bool commit, bool apply) {
    platform::CWaitCursor wait;
    ok_->setEnabled(false);
    current_.colour = foreground_colour();
    return ApplyEffectToObject(object_, backup_.get(), kEffectIdCross, &current_, this, commit,
                               apply, 0, 0);
}

void CComEfCrossDlg::OnPreview() {
    bool force = false;
    if (spot_applied_) {
        const QString question = tr(kClearSpotsText);
        const bool go_on =
            host_.confirm
                ? host_.confirm(question)
                : QMessageBox::warning(this, QString(), question,
                                       QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
        if (!go_on) return;
        spot_applied_ = false;
        // The stars changed the picture after the last run, so the effect has to run even when the
        // settings still equal last_applied_.
        force = true;
    }
    if (!force && runs_ != 0 && current_ == last_applied_) return;
    // Recorded before the run, because a cancel reported during it sets last_applied_ back to the
    // defaults and a later assignment would overwrite that.
    last_applied_ = current_;
    run_effect(false, true);
}

// With stars on the picture, OK commits what is shown and does not run the effect with the current
// settings. In both branches settle() comes before QDialog::accept(), which hides the window;
// otherwise hideEvent would put the old picture back.
void CComEfCrossDlg::accept() {
    if (spot_applied_) {
        // The stars stay, and with every run before them they are one step to undo.
        SendMessage(active_view(), WM_COM_COMMITUNDO, 1, 0);
        settle();
        QDialog::accept();
        return;
    }
    // A Preview followed by OK with the same settings gives runs_ 1 and equal values, so the run
    // is skipped and only the commit remains. Moving a slider in between makes apply true.
    const bool apply = runs_ == 0 || !(current_ == last_applied_);
    cancelled_ = false;
    setFocus();
    if (run_effect(true, apply) && !cancelled_) {
        settle();
        QDialog::accept();
    }
}

void CComEfCrossDlg::settle() {
    runs_ = 0;
    spot_applied_ = false;
    spot_recorded_ = false;
}

// spot_recorded_ counts on its own, because a Preview that replaces the stars clears spot_applied_
// while the picture from before them is still in the pending step. The false result tells OnReset
// that there was nothing to put back.
bool CComEfCrossDlg::restore_if_changed() {
    if (runs_ == 0 && !spot_applied_ && !spot_recorded_) return false;
    RestoreObject(object_, backup_.get(), nullptr);
    spot_recorded_ = false;
    return true;
}

// The restore comes first, since settle() clears the very flags it tests.
void CComEfCrossDlg::reject() {
    restore_if_changed();
    settle();
    QDialog::reject();
}

// Zeroing runs_ lets the next Preview run even with unchanged settings, as the picture no longer
// shows them.
void CComEfCrossDlg::OnReset() {
    if (!restore_if_changed()) return;
    runs_ = 0;
    last_applied_ = kroEffectCross();
}

void CComEfCrossDlg::closeEvent(QCloseEvent* event) {
    OnReset();
    QDialog::closeEvent(event);
}

// A finished run raises the count and a cancelled one lowers it. The cancelled_ flag is what
// accept() checks after run_effect returns, to keep the dialog open.
LRESULT CComEfCrossDlg::on_progress(WPARAM kind) {
    if (kind == kProgressDone) {
        ok_->setEnabled(true);
        ++runs_;
    } else if (kind == kProgressCancelled) {
        ok_->setEnabled(true);
        --runs_;
        last_applied_ = kroEffectCross();
        cancelled_ = true;
    }
    return 0;
}

// Draws on the image as shown now, so each star adds to earlier stars and to a previewed effect.
// The early returns leave picture, undo step and flags untouched.
void CComEfCrossDlg::ApplyAtPoint(CComDib* object, int32_t x, int32_t y) {
    // Only the picture whose copy the dialog holds, so that Cancel can put it back.
    if (!initialised_ || !object || object != object_ || !backup_) return;
    if (!spot_->isChecked()) {
        tell(kSelectPointText);
        return;
    }
    platform::CWaitCursor wait;
    const uint32_t foreground = foreground_colour();
    // The lowest byte becomes the first colour component after the opaque alpha: 0x00336699 gives
    // 0x99, 0x66, 0x33.
    const ARGB colour(255, uint8_t(foreground & 0xFF), uint8_t(foreground >> 8 & 0xFF),
                      uint8_t(foreground >> 16 & 0xFF));
    const dDirectImage* image = object->GetImage(kShownImage);
    if (!image) return;
    const int64_t longer = std::max(image->width(), image->height());
    // Size 100 gives half the longer side. An 800 by 600 picture at size 50 gives 800 * 50 / 200 =
    // 200. The product is formed in 64 bits so that it cannot overflow.
    const auto length = int32_t(longer * current_.size / 200);
    dDirectImage* result =
        dSpotSparkleImage(image, x, y, current_.beams, current_.angle, length, 1,
                          dSparkleColorType(current_.colour_kind), current_.luminosity, &colour);
    if (!result) return;
    RECT rect;
    object->GetBoundRect(rect);
    platform::MessageTarget* view = active_view();
    if (!spot_recorded_ && view) {
        // The picture before the first star joins the pending step, so that OK leaves one
        // step to undo and Cancel drops it with the rest.
        auto* action = new CComUndoObject(object);
        // Sent before SetImage, while the object still holds the old picture. The cast to the base
        // class must happen before the pointer becomes an integer, as no adjustment is possible
        // afterwards.
        SendMessage(view, WM_COM_ADDUNDO, 1, LPARAM(static_cast<CQarUndoAction*>(action)));
        spot_recorded_ = true;
    }
    object->SetImage(result);
    SendMessage(view, WM_COM_OBJECTCHANGED, WPARAM(object), LPARAM(&rect));
    // From here on OK commits without a run and Preview asks before it replaces the stars.
    spot_applied_ = true;
}
