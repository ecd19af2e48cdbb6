/*
 * Builds the paint bar's controls, keeps the chosen tool with its transparency and tolerance, and
 * sends the canvas into and out of paint mode. The constructor builds the tool buttons, the size
 * window and the value controls, then loads the stored settings into them; the destructor stores
 * them again. A tool click goes through OnToolButton, which updates type_ and the controls that
 * depend on it. Idle passes repeat OnUpdateControls while the bar is visible, so enabling and
 * paint mode follow the active document. created_ holds back clicks and show events until
 * construction is done.
 */
#include "composer/bars/com_paint_tool_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "composer/bars/com_paint_size_wnd.h"
#include "composer/document/active_document.h"
#include "composer/document/composer_doc.h"
#include "composer/res/com_messages.h"
#include "platform/idle/idle_updates.h"
#include "platform/messages/main_window.h"
#include "platform/settings/settings_store.h"

using platform::SendMessage;

namespace {

// read_settings and SaveState share these value names, so a renamed one no longer finds what was
// saved before.
constexpr const char* kPaintTypeValue = "Paint Type";
constexpr const char* kSizeValue = "Size Index";
constexpr const char* kOpacityValue = "Opacity Value";
constexpr const char* kToleranceValue = "Permissible Value";
constexpr uint32_t kDefaultType = kPaintPen;
// Used when the stored index lies beyond the twelve cells; CComPaintSizeWnd starts on the same
// cell.
constexpr int32_t kDefaultSizeIndex = 2;
constexpr int32_t kDefaultTolerance = 35;
/// The canvas view's paint mode.
constexpr platform::WPARAM kPaintToolMode = 1;

/// A stored value in 0..max, else the default.
int32_t stored_value(const char* name, uint32_t fallback, uint32_t max) {
    const uint32_t value = ReadAppRegistryDword(CComPaintToolBar::kSection, name, fallback, false);
    // The comparison is unsigned, so a negative number stored as a DWORD is out of range too. With
    // max 100 a stored 100 is kept and 101 gives the fallback.
    return int32_t(value <= max ? value : fallback);
}

// The range must match that of the partner edit: the two hand their values to each other, and a
// narrower one would clamp what it gets.
QSlider* make_slider(QWidget* parent, int max, int tick, const QString& tip,
                     const QString& prompt) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, max);
    slider->setTickInterval(tick);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setToolTip(tip);
    slider->setStatusTip(prompt);
    return slider;
}

QSpinBox* make_edit(QWidget* parent, int max, const QString& tip, const QString& prompt) {
    auto* edit = new QSpinBox(parent);
    edit->setRange(0, max);
    edit->setAlignment(Qt::AlignRight);
    edit->setToolTip(tip);
    edit->setStatusTip(prompt);
    return edit;
}

} // namespace

CComPaintToolBar::CComPaintToolBar(QWidget* parent) : QWidget(parent) {
    setWindowTitle(tr("Paint Tool"));
    auto* top = new QHBoxLayout;
    top->addWidget(build_tools());
    size_wnd_ = new CComPaintSizeWnd(this);
    size_wnd_->setToolTip(tr("Pen Size"));
    size_wnd_->setStatusTip(tr("Select the pen size."));
    size_wnd_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    size_wnd_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frame lies outside the viewport, so its width is added for both sides. The cells need
    // 270 x 90 inside, and with the scroll bars off a smaller window would cut some of them off.
    const int frame = 2 * size_wnd_->frameWidth();
    size_wnd_->setFixedSize(6 * 45 + frame, 2 * 45 + frame);
    top->addWidget(size_wnd_, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top);
    layout->addWidget(build_values());
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Needs every control built, as it moves the sliders, checks a button and selects a size cell.
    read_settings();
    // A shown bar's controls follow the document in the application's idle passes.
    platform::OnIdleUpdate(this, [this] {
        if (isVisible()) OnUpdateControls();
    });
    created_ = true;
}

CComPaintToolBar::~CComPaintToolBar() {
    // The child widgets still exist here, since QWidget deletes them after this body; SaveState
    // has to ask the size window for its cell.
    SaveState();
}

// Fills a grid of 6 rows by 3 columns from kPaintButtonRows. Each button is entered in buttons_
// under its paint type, which is how check_type, enable_tools and GetToolButton find it later.
QWidget* CComPaintToolBar::build_tools() {
    auto* tools = new QWidget(this);
    auto* grid = new QGridLayout(tools);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 3; ++column) {
            const uint32_t button = kPaintButtonRows[row][column];
            const ComPaintTool* tool = FindPaintTool(PaintTypeOfButton(button));
            // A place whose button belongs to no tool stays empty in the grid.
            if (!tool) continue;
            auto* tool_button = new QToolButton(tools);
            tool_button->setCheckable(true);
            tool_button->setAutoRaise(false);
            tool_button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(tool->icon)));
            tool_button->setIconSize(QSize(16, 16));
            tool_button->setFixedSize(24, 24);
            tool_button->setText(tr(tool->name));
            tool_button->setToolTip(tr(tool->name));
            tool_button->setStatusTip(tr(tool->prompt));
            // clicked is not emitted by setChecked, so check_type can change the buttons without
            // running OnToolButton again.
            connect(tool_button, &QToolButton::clicked, this,
                    [this, button] { OnToolButton(button); });
            buttons_[tool->type] = tool_button;
            grid->addWidget(tool_button, row, column);
        }
    return tools;
}

QWidget* CComPaintToolBar::build_values() {
    auto* values = new QWidget(this);
    const QString transparency_tip = tr("Transparency");
    const QString transparency_prompt = tr("Set transparency.");
    const QString tolerance_tip = tr("Range of Color to Be Filled");
    const QString tolerance_prompt = tr("Set the range of color to be filled.");
    transparency_slider_ = make_slider(values, 100, 10, transparency_tip, transparency_prompt);
    transparency_edit_ = make_edit(values, 100, transparency_tip, transparency_prompt);
    tolerance_slider_ = make_slider(values, 255, 15, tolerance_tip, tolerance_prompt);
    tolerance_edit_ = make_edit(values, 255, tolerance_tip, tolerance_prompt);
    auto* transparency_label = new QLabel(tr("Transparency:"), values);
    auto* percent = new QLabel(tr("%"), values);
    auto* tolerance_label = new QLabel(tr("Tolerance:"), values);

    auto* grid = new QGridLayout(values);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(transparency_label, 0, 0);
    grid->addWidget(transparency_slider_, 0, 1);
    grid->addWidget(transparency_edit_, 0, 2);
    grid->addWidget(percent, 0, 3);
    grid->addWidget(tolerance_label, 1, 0);
    grid->addWidget(tolerance_slider_, 1, 1);
    grid->addWidget(tolerance_edit_, 1, 2);
    grid->setColumnStretch(1, 1);
    // The labels are listed with their controls so that enable_values greys a whole row together.
    transparency_controls_ << transparency_label << transparency_slider_ << transparency_edit_
                           << percent;
    tolerance_controls_ << tolerance_label << tolerance_slider_ << tolerance_edit_;

    // A slider move sets the value and the edit; the edit or its arrows move the slider.
    connect(transparency_slider_, &QSlider::valueChanged, this, [this](int value) {
        // Setting the edit makes it set the slider in turn, but to the value it already has, and
        // Qt then emits no valueChanged. So 40 typed in the edit moves the slider to 40 and the
        // round ends there.
        transparency_ = value;
        transparency_edit_->setValue(value);
    });
    connect(transparency_edit_, &QSpinBox::valueChanged, transparency_slider_, &QSlider::setValue);
    connect(tolerance_slider_, &QSlider::valueChanged, this, [this](int value) {
        tolerance_ = value;
        tolerance_edit_->setValue(value);
    });
    connect(tolerance_edit_, &QSpinBox::valueChanged, tolerance_slider_, &QSlider::setValue);
    return values;
}

void CComPaintToolBar::read_settings() {
    transparency_ = stored_value(kOpacityValue, 0, 100);
    transparency_slider_->setValue(transparency_);
    transparency_edit_->setValue(transparency_);
    // The member is set directly because a slider already at the value emits nothing: a stored
    // tolerance of 0 meets a new slider at 0, and tolerance_ would keep its initial 35.
    tolerance_ = stored_value(kToleranceValue, kDefaultTolerance, 255);
    tolerance_slider_->setValue(tolerance_);
    tolerance_edit_->setValue(tolerance_);
    const uint32_t type = ReadAppRegistryDword(kSection, kPaintTypeValue, kDefaultType, false);
    // A stored number that names no tool becomes kPaintNone, so type_ holds a known tool or none
    // from here on.
    type_ = FindPaintTool(type) ? type : kPaintNone;
    check_type(type_);
    enable_values(type_);
    // The cell is selected before the mode is set, so that SetMode can move it when the tool shows
    // one row: a stored cell 8 ends as cell 2, in the same column.
    const uint32_t index = ReadAppRegistryDword(kSection, kSizeValue, kDefaultSizeIndex, false);
    size_wnd_->SelectCell(index > 11 ? kDefaultSizeIndex : int32_t(index));
    const ComPaintTool* tool = FindPaintTool(type_);
    size_wnd_->SetMode(tool ? tool->size_mode : 4);
}

void CComPaintToolBar::SaveState() const {
    WriteAppRegistryDword(kSection, kPaintTypeValue, type_);
    WriteAppRegistryDword(kSection, kSizeValue, uint32_t(size_wnd_->GetSelectedCell()));
    WriteAppRegistryDword(kSection, kOpacityValue, uint32_t(transparency_));
    WriteAppRegistryDword(kSection, kToleranceValue, uint32_t(tolerance_));
}

QToolButton* CComPaintToolBar::GetToolButton(uint32_t button) const {
    const uint32_t type = PaintTypeOfButton(button);
    return type ? buttons_[type] : nullptr;
}

ComPaintKind CComPaintToolBar::GetPaintSettings(CComPaintSettings& settings) const {
    settings.type = type_;
    bool soft = false;
    bool round = true;
    settings.size = size_wnd_->GetSelectedSize(soft, round);
    settings.soft = soft;
    // kPaintRectInside reports a square tip whichever cell is selected.
    settings.round = round && type_ != kPaintRectInside;
    settings.transparency = transparency_;
    settings.tolerance = tolerance_;
    return PaintKindOfType(type_);
}

bool CComPaintToolBar::CanPaint() {
    const CComposerDoc* doc = GetActiveDocument();
    return doc && doc->CanPaint();
}

// Does nothing until a view source is set. The source is asked again at each call, so the message
// goes to the view that is active then.
void CComPaintToolBar::set_paint_mode(bool enter) const {
    if (active_view_)
        SendMessage(active_view_(), WM_COM_SETTOOLMODE, kPaintToolMode, enter ? 1 : 0);
}

// Uses the pointers unchecked, so build_tools must have made a button for every type from
// kPaintEraser up.
void CComPaintToolBar::check_type(uint32_t type) {
    for (uint32_t t = kPaintEraser; t < kPaintTypeCount; ++t)
        buttons_[t]->setChecked(t == type);
}

void CComPaintToolBar::enable_values(uint32_t type) {
    const ComPaintTool* tool = FindPaintTool(type);
    for (QWidget* control : transparency_controls_)
        control->setEnabled(tool && tool->transparency);
    for (QWidget* control : tolerance_controls_)
        control->setEnabled(tool && tool->tolerance);
}

void CComPaintToolBar::enable_tools(bool enable) {
    for (uint32_t t = kPaintEraser; t < kPaintTypeCount; ++t)
        buttons_[t]->setEnabled(enable);
}

void CComPaintToolBar::OnToolButton(uint32_t button) {
    const uint32_t type = PaintTypeOfButton(button);
    if (!created_ || !type) return;
    // The checkable button has already toggled itself on the click; check_type brings all buttons
    // in line with the new type_ in both branches.
    if (type == type_) {
        // The size window and the value controls stay as they were.
        check_type(kPaintNone);
        type_ = kPaintNone;
        set_paint_mode(false);
        return;
    }
    // Without a paintable document the tool is still chosen, and OnUpdateControls enters the mode
    // once painting becomes possible.
    if (CanPaint()) set_paint_mode(true);
    type_ = type;
    check_type(type);
    if (size_wnd_->SetMode(FindPaintTool(type)->size_mode)) size_wnd_->update();
    enable_values(type);
}

// Repeats the mode message on each pass while a tool is chosen. It also greys the size window and
// the values after a tool was switched off. An unpaintable document leaves type_ alone, so the
// tool is back when painting is possible again.
void CComPaintToolBar::OnUpdateControls() {
    const bool paintable = CanPaint();
    enable_tools(paintable);
    size_wnd_->setEnabled(paintable && type_ != kPaintNone);
    enable_values(paintable ? type_ : kPaintNone);
    if (paintable && type_ != kPaintNone) set_paint_mode(true);
}

void CComPaintToolBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored,
    // and changes nothing here.
    if (event->spontaneous() || !created_) return;
    if (type_ != kPaintNone && CanPaint()) OnUpdateControls();
}

void CComPaintToolBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    // type_ is kept, so showing the bar again resumes the same tool.
    set_paint_mode(false);
    SendMessage(platform::GetMainWindow(), WM_COM_TOOLPANECLOSED, kPanePaintTool);
}
