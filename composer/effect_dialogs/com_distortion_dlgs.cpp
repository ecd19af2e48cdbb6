/*
 * Builds the options dialogs of the distortion effects. Each constructor adds its numbers, counted
 * from 0, tying each to a field of the effect in current_, and then opens the dialog. Fractional
 * strengths pass through a pair of functions that turn them into whole hundredths and back, while
 * the other numbers name their field directly. Multi-Image makes its own picker, read-outs and
 * shape buttons, and its handlers write current_ before they refresh.
 */
#include "composer/effect_dialogs/com_distortion_dlgs.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

/// The position of a number whose slider counts hundredths: the parameter × 100 − `offset`,
/// truncated.
std::function<int()> hundredths_shown(const float* field, int offset = 0) {
    // The function keeps a pointer, so each call reads the field as it is then, and the field must
    // outlive the function. A strength of 1.25 with offset 50 gives 125 − 50, position 75.
    return [field, offset] { return int(double(*field) * 100 - offset); };
}

/// The parameter of such a position: (position + `offset`) × 0.01.
std::function<void(int)> hundredths_stored(float* field, int offset = 0) {
    // Undoes the conversion above: position 75 with offset 50 gives 125 × 0.01, or 1.25. Both
    // functions of a number need the same offset, or the slider would show another position than
    // the one stored.
    return [field, offset](int position) { *field = float((position + offset) * 0.01); };
}

/// The picture of a Multi-Image shape: three copies of a frame along a diagonal (0) or
/// around a circle (1).
QIcon shape_icon(int shape, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture is laid out on a grid of 16 units, so it scales with `side`: at 32 a unit is 2
    // pixels, a frame is 12 pixels square and the last copy of the line spans 16 to 28.
    const double unit = side / 16.0;
    const QRectF frame(0, 0, 6 * unit, 6 * unit);
    const QPointF line[] = {{2, 2}, {5, 5}, {8, 8}};
    const QPointF round[] = {{5, 1.5}, {1.5, 8}, {8.5, 8}};
    const QPointF* places = shape == 0 ? line : round;
    for (int i = 0; i < 3; ++i) {
        // Alpha falls from 195 to 135 to 75, so the later copies, drawn over the earlier ones, let
        // more show through.
        const int shade = 255 - 60 * (i + 1);
        painter.setPen(QPen(QColor(43, 43, 43), unit * 0.8));
        painter.setBrush(QColor(47, 111, 208, shade));
        painter.drawRect(frame.translated(places[i] * unit));
    }
    return QIcon(pixmap);
}

} // namespace

CComEfVortexDlg::CComEfVortexDlg(QWidget* parent)
    : CComCircleEffectDlg(tr("Effect: Vortex"), parent) {
    AddNumber(0, &kroEffectVortex::angle);
    OpenWithPicker();
}

CComEfWaveDlg::CComEfWaveDlg(QWidget* parent)
    : CComPointEffectDlg(tr("Effect: Wave"), tr("&Center"), parent) {
    AddNumber(0, hundredths_shown(&current_.strength), hundredths_stored(&current_.strength));
    AddNumber(1, &kroEffectWave::frequency);
    AddNumber(2, &kroEffectWave::phase);
    OpenWithPicker();
}

CComEfBubbleDlg::CComEfBubbleDlg(QWidget* parent)
    : CComCircleEffectDlg(tr("Effect: Bubble"), parent) {
    AddNumber(0, hundredths_shown(&current_.strength), hundredths_stored(&current_.strength));
    OpenWithPicker();
}

CComEfDropletDlg::CComEfDropletDlg(QWidget* parent)
    : CComCircleEffectDlg(tr("Effect: Raindrop"), parent) {
    AddNumber(0, hundredths_shown(&current_.strength), hundredths_stored(&current_.strength));
    AddNumber(1, &kroEffectDroplet::frequency);
    AddNumber(2, &kroEffectDroplet::phase);
    OpenWithPicker();
}

CComEfKscopeDlg::CComEfKscopeDlg(QWidget* parent)
    : CComCircleEffectDlg(tr("Effect: Kaleidoscope"), parent) {
    AddNumber(0, &kroEffectKscope::reflections);
    OpenWithPicker();
}

CComEfPinchDlg::CComEfPinchDlg(QWidget* parent)
    : CComPointEffectDlg(tr("Effect: Pinch"), tr("Center"), parent) {
    // The slider's 0..100 covers strengths 0.5 to 1.5.
    AddNumber(0, hundredths_shown(&current_.strength, 50),
              hundredths_stored(&current_.strength, 50));
    OpenWithPicker();
}

CComEfMirageDlg::CComEfMirageDlg(QWidget* parent)
    : CComNumberEffectDlg(tr("Effect: Multi-Image"), false, parent) {
    picker_ = new CComCenterPicker(this);
    picker_->setFixedSize(kEffectPickerWidth, kEffectPickerHeight);
    for (QLineEdit*& readout : readouts_)
        readout = MakeReadout(this);
    controls_->addWidget(
        MakeReadoutGroup(tr("Center"), {{tr("X:"), readouts_[0]}, {tr("Y:"), readouts_[1]}}, this),
        0, 0, 1, 4);
    controls_->addWidget(MakeReadoutGroup(tr("Position"),
                                          {{tr("X:"), readouts_[2]}, {tr("Y:"), readouts_[3]}},
                                          this),
                         1, 0, 1, 4);

    const QString names[] = {tr("Line"), tr("Round")};
    auto* group = new QButtonGroup(this);
    auto* row = new QHBoxLayout;
    for (int shape = 0; shape < 2; ++shape) {
        auto* button = new QPushButton(this);
        button->setCheckable(true);
        button->setIcon(shape_icon(shape, 32));
        button->setIconSize(QSize(32, 32));
        button->setToolTip(names[shape]);
        button->setAccessibleName(names[shape]);
        group->addButton(button, shape);
        row->addWidget(button);
        shapes_[shape] = button;
    }
    row->addStretch();
    // Any shape other than 0 marks the second button. The group is exclusive, so one check is
    // enough, and setChecked does not emit idClicked, so this does not run choose_shape.
    shapes_[current_.shape == 0 ? 0 : 1]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, [this](int shape) { choose_shape(shape); });
    auto* label = new QLabel(tr("Sh&ape:"), this);
    label->setBuddy(shapes_[0]);
    controls_->addWidget(label, 2, 0);
    controls_->addLayout(row, 2, 1, 1, 3);

    AddNumber(0, &kroEffectMirage::overlaps);
    AddNumber(1, &kroEffectMirage::strength);
    // The function passed here brings the read-outs, the picker's image and its two points in line
    // with current_. It uses controls made above, so this call stays last.
    Open(picker_, [this] {
        show_points();
        picker_->SetImage(PickerSource(*this));
        picker_->SetTwoPoints(current_.centre_x, current_.centre_y, current_.position_x,
                              current_.position_y);
    });
}

// The picker is not given the points back, since they come from its own drag. current_ is written
// first because the read-outs are filled from it.
void CComEfMirageDlg::SetCenterAndPosition(float x, float y, float x2, float y2) {
    current_.centre_x = x;
    current_.centre_y = y;
    current_.position_x = x2;
    current_.position_y = y2;
    show_points();
    Refresh();
}

void CComEfMirageDlg::show_points() {
    // The order must match readouts_, as both are walked with one index.
    const float values[] = {current_.centre_x, current_.centre_y, current_.position_x,
                            current_.position_y};
    for (int i = 0; i < 4; ++i)
        ShowReadout(readouts_[i], values[i]);
}

void CComEfMirageDlg::choose_shape(int shape) {
    current_.shape = shape;
    Refresh();
}

CComEfCenterFocusDlg::CComEfCenterFocusDlg(QWidget* parent)
    : CComCircleEffectDlg(tr("Effect: Center Focus"), parent) {
    AddNumber(0, &kroEffectCenterFocus::strength);
    OpenWithPicker();
}

CComEfZoomDlg::CComEfZoomDlg(QWidget* parent) : CComCircleEffectDlg(tr("Effect: Zoom"), parent) {
    AddNumber(0, &kroEffectZoom::strength);
    OpenWithPicker();
}

// The effect a dialog serves comes from its class alone, so each class needs its own line.
void RegisterDistortionDialogs() {
    RegisterModalEffectDialog<CComEfVortexDlg>();
    RegisterModalEffectDialog<CComEfWaveDlg>();
    RegisterModalEffectDialog<CComEfBubbleDlg>();
    RegisterModalEffectDialog<CComEfDropletDlg>();
    RegisterModalEffectDialog<CComEfKscopeDlg>();
    RegisterModalEffectDialog<CComEfPinchDlg>();
    RegisterModalEffectDialog<CComEfMirageDlg>();
    RegisterModalEffectDialog<CComEfCenterFocusDlg>();
    RegisterModalEffectDialog<CComEfZoomDlg>();
}
