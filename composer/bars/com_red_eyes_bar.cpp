/*
 * Builds the red-eye controls and, when the canvas reports a click, paints the red area around the
 * point in the chosen eye colour. The constructor makes the controls, loads the stored values and
 * registers handlers for three messages: the click, which goes to ApplyAtPoint, and the colour
 * changes from the eyedropper and from the swatch. ApplyAtPoint takes the colour, tolerance_ and
 * level_, fills a mask, records an undo step and then blends the mask into the picture. Idle
 * passes, show events and hide events switch the controls and the canvas's red-eye mode.
 */
#include "composer/bars/com_red_eyes_bar.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "compose/j_composite_image.h"
#include "composer/document/active_document.h"
#include "composer/document/com_dib.h"
#include "composer/document/undo_actions.h"
#include "composer/res/com_messages.h"
#include "composer/widgets/com_bar_buttons.h"
#include "composer/widgets/com_color_button.h"
#include "core/model/image_ptr.h"
#include "core/pixels/fill_image.h"
#include "effects/paint_out_fill.h"
#include "platform/idle/idle_updates.h"
#include "platform/messages/main_window.h"
#include "platform/settings/settings_store.h"

using platform::LPARAM;
using platform::LRESULT;
using platform::SendMessage;
using platform::WPARAM;

namespace {

// The constructor reads and SaveState writes under these names, so both must change together.
constexpr const char* kLevelValue = "Effect Level";
constexpr const char* kRedEyesToleranceValue = "Permissible";
constexpr const char* kColorValue = "Color";
// Serves the level and the tolerance alike, when nothing usable is stored.
constexpr int kDefaultValue = 128;
constexpr int kMaxValue = 255;
constexpr int kTickStep = 15;

/// A stored level or tolerance; anything outside 0..255 is the default.
int red_eyes_stored_value(const char* name) {
    const uint32_t value =
        ReadAppRegistryDword(CComRedEyeBar::kSection, name, kDefaultValue, false);
    // Compared as unsigned before the cast, so a stored 256 or a negative number gives 128 while
    // 255 is kept.
    return value <= uint32_t(kMaxValue) ? int(value) : kDefaultValue;
}

QSlider* make_red_eyes_slider(QWidget* parent, const QString& tip, const QString& prompt) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, kMaxValue);
    slider->setTickInterval(kTickStep);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setToolTip(tip);
    slider->setStatusTip(prompt);
    return slider;
}

QSpinBox* make_red_eyes_edit(QWidget* parent) {
    auto* edit = new QSpinBox(parent);
    edit->setRange(0, kMaxValue);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

/// The "Eye Color" box: the swatch inside it tells its parent of a chosen colour, and the
/// box passes every message on to the bar.
class EyeColourGroup : public QGroupBox, public platform::MessageTarget {
  public:
    EyeColourGroup(const QString& title, platform::MessageTarget* bar, QWidget* parent)
        : QGroupBox(title, parent), bar_(bar) {}
    // Returns the bar's result unchanged, so the sender sees no difference from asking the bar
    // itself.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        return SendMessage(bar_, message, wParam, lParam);
    }

  private:
    // Not owned. The group is a child widget of the bar, so the pointer stays valid for the
    // group's life.
    platform::MessageTarget* bar_;
};

} // namespace

CComRedEyeBar::CComRedEyeBar(QWidget* parent) : QWidget(parent) {
    setWindowTitle(tr("Red Eyes"));
    close_ = new QPushButton(tr("Close"), this);
    help_ = new QPushButton(tr("Help"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(close_);
    buttons->addWidget(help_);
    buttons->addStretch(1);

    // One row, as the bar lies in the strip below the canvas: the sliders take the strip's
    // width, the eye colour and the buttons keep theirs, and the strip stays low.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(build_values(this), 1);
    layout->addWidget(build_eye_colour(this), 0, Qt::AlignTop);
    layout->addLayout(buttons);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The setters move the controls, so these calls must follow build_values and build_eye_colour.
    // With no stored colour the eye colour is 0, which is black.
    SetLevel(red_eyes_stored_value(kLevelValue));
    SetTolerance(red_eyes_stored_value(kRedEyesToleranceValue));
    SetEyeColor(ReadAppRegistryDword(kSection, kColorValue, 0, false), true);

    on_message(WM_COM_REDEYEAT, [this](WPARAM object, LPARAM point) {
        // Both parameters carry pointers, so the sender has to pass a CComDib and a dPoint that
        // live through the call. A null point is ignored here, a null object in ApplyAtPoint.
        if (const auto* at = reinterpret_cast<const dPoint*>(point))
            ApplyAtPoint(reinterpret_cast<CComDib*>(object), at->x, at->y);
        return LRESULT(0);
    });
    on_message(WM_COM_EYEDROPPER, [this](WPARAM colour, LPARAM flags) {
        return on_eyedropper(COLORREF(colour), int(flags));
    });
    // Arrives from the swatch by way of EyeColourGroup. The swatch already holds the new colour,
    // so just the readouts are refreshed.
    on_message(WM_COM_COLORCHANGED, [this](WPARAM, LPARAM) {
        SetEyeColor(swatch_->GetColor(), false);
        return LRESULT(0);
    });
    connect(eyedropper_, &QToolButton::clicked, this, [this] { OnEyedropper(); });
    // Hiding the floating window that holds the bar leaves the mode through hideEvent.
    ComConnectBarButtons(this, close_, help_, kHelpContext);
    // A shown bar's controls follow the document in the application's idle passes.
    platform::OnIdleUpdate(this, [this] {
        if (isVisible()) OnUpdateControls();
    });
    // From here on showEvent may update the controls; before this the bar is still being set up.
    created_ = true;
}

CComRedEyeBar::~CComRedEyeBar() {
    // The edits and the swatch that SaveState reads are still there, as QWidget deletes the
    // children after this body.
    SaveState();
}

QWidget* CComRedEyeBar::build_values(QWidget* parent) {
    auto* values = new QWidget(parent);
    level_slider_ =
        make_red_eyes_slider(values, tr("Degree of Effect"), tr("Set the degree of effect."));
    level_edit_ = make_red_eyes_edit(values);
    tolerance_slider_ = make_red_eyes_slider(values, tr("Range of Red Colors"),
                                             tr("Set the range of red colors filled in."));
    tolerance_edit_ = make_red_eyes_edit(values);
    auto* effect_label = new QLabel(tr("Effect:"), values);
    auto* tolerance_label = new QLabel(tr("Tolerance:"), values);
    labels_ << effect_label << tolerance_label;

    auto* grid = new QGridLayout(values);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(effect_label, 0, 0, 1, 2);
    grid->addWidget(level_slider_, 1, 0);
    grid->addWidget(level_edit_, 1, 1);
    grid->addWidget(tolerance_label, 2, 0, 1, 2);
    grid->addWidget(tolerance_slider_, 3, 0);
    grid->addWidget(tolerance_edit_, 3, 1);
    level_slider_->setMinimumWidth(150);
    tolerance_slider_->setMinimumWidth(150);

    // A slider move sets the value and the edit; an edit or its arrows move the slider.
    connect(level_slider_, &QSlider::valueChanged, this, [this](int value) {
        // The edit answers by setting the slider to the value it already has, which emits no
        // further signal, so the two do not call each other endlessly. Typing in the edit reaches
        // level_ along the same path, through the slider.
        level_ = value;
        level_edit_->setValue(value);
    });
    connect(level_edit_, &QSpinBox::valueChanged, level_slider_, &QSlider::setValue);
    connect(tolerance_slider_, &QSlider::valueChanged, this, [this](int value) {
        tolerance_ = value;
        tolerance_edit_->setValue(value);
    });
    connect(tolerance_edit_, &QSpinBox::valueChanged, tolerance_slider_, &QSlider::setValue);
    return values;
}

QWidget* CComRedEyeBar::build_eye_colour(QWidget* parent) {
    auto* group = new EyeColourGroup(tr("Eye Color"), this, parent);
    eye_group_ = group;
    // The group has to be the swatch's parent: the swatch reports a chosen colour to its parent,
    // and the group hands the message to the bar.
    swatch_ = new CComColorButton(group);
    swatch_->setFixedSize(36, 24);
    swatch_->setToolTip(tr("Eye Color"));
    eyedropper_ = new QToolButton(group);
    eyedropper_->setIcon(QIcon(QStringLiteral(":/icons/eyedropper.svg")));
    eyedropper_->setIconSize(QSize(16, 16));
    eyedropper_->setFixedSize(28, 24);
    eyedropper_->setText(tr("Eyedropper"));
    eyedropper_->setToolTip(tr("Select Color"));
    eyedropper_->setStatusTip(tr("Select a color in image."));

    auto* row = new QHBoxLayout(group);
    row->addWidget(swatch_);
    row->addWidget(eyedropper_);
    row->addSpacing(8);
    const char* names[] = {"R :", "G :", "B :"};
    for (int i = 0; i < 3; ++i) {
        auto* name = new QLabel(tr(names[i]), group);
        labels_ << name;
        value_labels_[i] = new QLabel(QStringLiteral("255"), group);
        // Room for four digits, one more than the largest value 255 needs, so the row does not
        // shift as the numbers change.
        value_labels_[i]->setMinimumWidth(
            value_labels_[i]->fontMetrics().horizontalAdvance("0000"));
        value_labels_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(name);
        row->addWidget(value_labels_[i]);
        row->addSpacing(6);
    }
    row->addStretch(1);
    return group;
}

void CComRedEyeBar::SaveState() const {
    // The edits hold the same numbers as level_ and tolerance_, since the slider handlers set
    // both.
    WriteAppRegistryDword(kSection, kLevelValue, uint32_t(level_edit_->value()));
    WriteAppRegistryDword(kSection, kRedEyesToleranceValue, uint32_t(tolerance_edit_->value()));
    WriteAppRegistryDword(kSection, kColorValue, swatch_->GetColor());
}

void CComRedEyeBar::SetLevel(int level) {
    level_slider_->setValue(std::clamp(level, 0, kMaxValue));
    // Read back from the slider because an unchanged slider emits nothing: a stored level of 0
    // meets a new slider at 0, and level_ would otherwise keep its initial 128.
    level_ = level_slider_->value();
}

void CComRedEyeBar::SetTolerance(int tolerance) {
    tolerance_slider_->setValue(std::clamp(tolerance, 0, kMaxValue));
    tolerance_ = tolerance_slider_->value();
}

COLORREF CComRedEyeBar::GetEyeColor() const {
    return swatch_->GetColor();
}

// The readouts are refreshed in either case; update_swatch is false when the swatch itself was the
// source of the colour.
void CComRedEyeBar::SetEyeColor(COLORREF colour, bool update_swatch) {
    if (update_swatch) swatch_->SetColor(colour);
    ShowColorChannels(value_labels_, colour);
}

QString CComRedEyeBar::GetValueText(int channel) const {
    return value_labels_[channel]->text();
}

QList<QWidget*> CComRedEyeBar::switched_controls() const {
    // Starts from a copy of labels_, which holds the two value captions and the R, G and B
    // captions, so adding to the list leaves the member as it was.
    QList<QWidget*> controls = labels_;
    controls << level_slider_ << level_edit_ << tolerance_slider_ << tolerance_edit_ << swatch_
             << eyedropper_ << value_labels_[0] << value_labels_[1] << value_labels_[2]
             << eye_group_;
    return controls;
}

void CComRedEyeBar::EnableControls(bool enable) {
    // The group box would switch its children with it; each control is set on its own so
    // that the swatch and the eyedropper follow exactly this call.
    for (QWidget* control : switched_controls())
        if (control->isEnabledTo(control->parentWidget()) != enable) control->setEnabled(enable);
}

platform::MessageTarget* CComRedEyeBar::active_view() const {
    // Null until a view source is set; the source itself may also return null.
    return active_view_ ? active_view_() : nullptr;
}

void CComRedEyeBar::SetRedEyeMode(bool enter, bool notify) {
    SendMessage(active_view(), WM_COM_SETTOOLMODE, 7, enter ? 1 : 0);
    // Hiding the bar notifies, the idle update does not, as the pane is still open then.
    if (notify) SendMessage(platform::GetMainWindow(), WM_COM_TOOLPANECLOSED, kPaneRedEyes);
}

// Without a selected picture the controls are disabled but no message to leave the mode is sent;
// that happens when the bar is hidden.
void CComRedEyeBar::OnUpdateControls() {
    const bool active = HasActiveImageObject();
    EnableControls(active);
    if (active) SetRedEyeMode(true, false);
}

void CComRedEyeBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || !created_) return;
    OnUpdateControls();
}

void CComRedEyeBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide, such as minimising the window, keeps the mode and does not report the
    // pane as closed.
    if (!event->spontaneous()) SetRedEyeMode(false, true);
}

void CComRedEyeBar::OnEyedropper() {
    // The present eye colour goes along as the one a cancel returns to.
    pick_.Run(this, eyedropper_, GetEyeColor(), sampler_);
}

LRESULT CComRedEyeBar::on_eyedropper(COLORREF colour, int flags) {
    // The flags decide which colour comes back: the one under the pointer, or after a cancel the
    // one given to Run. An unchanged colour needs no update.
    colour = pick_.Picked(colour, flags);
    if (colour != swatch_->GetColor()) SetEyeColor(colour, true);
    return 0;
}

// Works in a fixed order: mask, undo step, blend, notice to the view. The early returns come
// before the first change, so a failure there leaves the picture and the undo list untouched.
void CComRedEyeBar::ApplyAtPoint(CComDib* object, int32_t x, int32_t y) {
    dDirectImage* image = object ? object->GetImage(kShownImage) : nullptr;
    if (!image) return;
    // The mask of repainted pixels: the eye colour where the fill reached, clear elsewhere.
    dDirectImagePtr mask(dCreateDirectImage());
    // The mask has the picture's size so that the two match pixel for pixel. Both calls return 0
    // on success, and the mask must start fully clear, or pixels outside the fill would be painted
    // too.
    if (!mask || mask->set_dimension(image->width(), image->height(), nullptr) != 0 ||
        dCreateColor1Image(mask.get(), ARGB(0, 0, 0, 0)) != 0)
        return;
    const COLORREF eye = GetEyeColor();
    // A COLORREF keeps red in its lowest byte, while ARGB takes alpha, red, green and blue in
    // turn. 0x00332211 becomes red 0x11, green 0x22 and blue 0x33, with full alpha.
    const ARGB colour(255, uint8_t(eye & 0xFF), uint8_t(eye >> 8 & 0xFF),
                      uint8_t(eye >> 16 & 0xFF));
    dCreateRedEyesImage(image, mask.get(), dPoint(x, y), colour, tolerance_, 0);

    platform::MessageTarget* view = active_view();
    if (view) {
        // Made before the blend, while the object still has its old pixels; made later it would
        // find the repainted ones.
        auto* action = new CComUndoObject(object);
        // The cast to the base class comes before the conversion to an integer, so that a receiver
        // casting back to CQarUndoAction gets the right address. The bar keeps no pointer to the
        // action and does not delete it.
        SendMessage(view, WM_COM_ADDUNDO, 1, LPARAM(static_cast<CQarUndoAction*>(action)));
        // Committing at once makes each click a step of its own.
        SendMessage(view, WM_COM_COMMITUNDO, 1, 0);
    }
    // The level weakens the repaint: 0 lays the eye colour fully, 255 not at all.
    dJCompositeImage(image, image, 0, 0, image->width(), image->height(), mask.get(), mask.get(), 0,
                     0, uint8_t(kMaxValue - level_), 1, 2);
    // The same image is taken out and handed back, so the object goes through SetImage although
    // its pixels were changed in place.
    object->SetImage(object->DetachImage());
    RECT rect;
    object->GetBoundRect(rect);
    // The rectangle is a local variable, so its address is good just for the length of this call.
    SendMessage(view, WM_COM_OBJECTCHANGED, WPARAM(object), LPARAM(&rect));
}
