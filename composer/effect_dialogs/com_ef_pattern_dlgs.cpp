/*
 * Builds three option dialogs on one plan: create the controls, show the defaults from current_,
 * connect the handlers, take the backup, then draw the first preview. After that, each change is
 * written to current_ by its handler, which then refreshes the preview. Mosaic and Tile use the
 * scaled refresh and Noise the plain one. ReadBack() checks the number fields only, since a list
 * or a toggle button cannot hold malformed input.
 */
#include "composer/effect_dialogs/com_ef_pattern_dlgs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "composer/dialogs/com_effect_preview.h"
#include "composer/effect_dialogs/effect_dialog_layout.h"
#include "composer/effect_dialogs/effect_value_field.h"
#include "composer/effects/effect_factory.h"

namespace {

// The position of a name in `kinds` is the number stored as the effect's type, so reordering the
// list would change what a choice does. The index is set before the caller connects its handler,
// so this does not count as a change by the user.
QComboBox* make_kind_box(QWidget* parent, std::initializer_list<const char*> kinds, int kind) {
    auto* box = new QComboBox(parent);
    for (const char* name : kinds)
        box->addItem(QObject::tr(name));
    box->setCurrentIndex(kind);
    return box;
}

// Takes row 0, so callers put their value fields from row 1 on. The box spans columns 1 and 2, and
// the buddy makes Alt+T jump to it.
void add_kind_row(QGridLayout* grid, QComboBox* box, QWidget* parent) {
    auto* label = new QLabel(QObject::tr("&Type:"), parent);
    label->setBuddy(box);
    grid->addWidget(label, 0, 0);
    grid->addWidget(box, 0, 1, 1, 2);
}

/// The colour button's picture: three overlapping discs of red, green and blue.
QIcon colour_icon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Adding the colours makes the overlaps mix like light: red and green give yellow, and the
    // middle, where all three meet, is white. Normal painting would just let the last disc cover
    // the others.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    const std::pair<QColor, QPointF> discs[] = {
        {Qt::red, {8, 5.5}}, {Qt::green, {5.5, 10}}, {Qt::blue, {10.5, 10}}};
    for (const auto& [colour, centre] : discs) {
        painter.setBrush(colour);
        painter.drawEllipse(centre, 4.5, 4.5);
    }
    return QIcon(pixmap);
}

} // namespace

CComEfMosaicDlg::CComEfMosaicDlg(QWidget* parent)
    : CComEffectOptions<kroEffectMosaic>(kroEffectMosaic{}, parent) {
    setWindowTitle(tr("Effect: Mosaic"));
    preview_ = MakeEffectPreview(this);
    // The box index goes straight into current_.type: "Average" is 0 and "3D Average" is 7.
    kind_ =
        make_kind_box(this,
                      {"Average", "Minimum Luminosity", "Maximum Luminosity", "Medium Luminosity",
                       "Minimum RGB", "Maximum RGB", "Medium RGB", "3D Average",
                       "3D Minimum Luminosity", "3D Maximum Luminosity", "3D Medium Luminosity",
                       "3D Minimum RGB", "3D Maximum RGB", "3D Medium RGB"},
                      current_.type);
    size_ = new EffectValueField(this, Param(0));
    SetParamField(0, size_->GetField());
    auto* grid = new QGridLayout;
    add_kind_row(grid, kind_, this);
    size_->AddTo(grid, 1);
    grid->setRowStretch(2, 1);
    LayOutEffectDialog(this, preview_, nullptr, grid, MakeButtonRow());

    size_->Show(current_.size);
    size_->SetHandlers([this](int value) { current_.size = value; },
                       [this] { RefreshScaledPreview(); });
    // Stores the kind before the refresh, which has to draw with the new value.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this](int kind) {
        current_.type = kind;
        RefreshScaledPreview();
    });
    SetPreviewControl(preview_);
    SetScaledPreview(true);
    BackupObject();
    RefreshScaledPreview();
    FinishInit();
}

// The block size is the one typed value here, so its check decides the result.
bool CComEfMosaicDlg::ReadBack() {
    return size_->Check();
}

CComEfTileDlg::CComEfTileDlg(QWidget* parent)
    : CComEffectOptions<kroEffectTile>(kroEffectTile{}, parent) {
    setWindowTitle(tr("Effect: Tile"));
    preview_ = MakeEffectPreview(this);
    width_ = new EffectValueField(this, Param(0));
    height_ = new EffectValueField(this, Param(1));
    displacement_ = new EffectValueField(this, Param(2));
    auto* grid = new QGridLayout;
    width_->AddTo(grid, 0);
    height_->AddTo(grid, 1);
    displacement_->AddTo(grid, 2);
    grid->setRowStretch(3, 1);
    LayOutEffectDialog(this, preview_, nullptr, grid, MakeButtonRow());

    // Pairs each field with the member it edits. The order must match the parameter numbers,
    // because the loop index is also passed to SetParamField: 0 is the width, 1 the height, 2 the
    // displacement.
    const std::pair<EffectValueField*, int32_t kroEffectTile::*> fields[] = {
        {width_, &kroEffectTile::tile_width},
        {height_, &kroEffectTile::tile_height},
        {displacement_, &kroEffectTile::displacement}};
    for (int param = 0; param < 3; ++param) {
        const auto& [field, member] = fields[param];
        SetParamField(param, field->GetField());
        field->Show(current_.*member);
        // The handler outlives this loop, so it keeps its own copy of the member pointer. The form
        // `member = member` is used because C++17 does not allow a structured binding to be
        // captured by its plain name.
        field->SetHandlers([this, member = member](int value) { current_.*member = value; },
                           [this] { RefreshScaledPreview(); });
    }
    // The tiles need only the background colour; the foreground is received because
    // GetPaletteColors fills both, and is then dropped.
    uint32_t foreground = 0;
    GetPaletteColors(foreground, current_.colour);
    SetPreviewControl(preview_);
    SetScaledPreview(true);
    BackupObject();
    RefreshScaledPreview();
    FinishInit();
}

bool CComEfTileDlg::ReadBack() {
    return CheckFields({width_, height_, displacement_});
}

CComEfNoiseDlg::CComEfNoiseDlg(QWidget* parent)
    : CComEffectOptions<kroEffectNoise>(kroEffectNoise{}, parent) {
    setWindowTitle(tr("Effect: Noise"));
    preview_ = MakeEffectPreview(this);
    kind_ = make_kind_box(this, {"Addition", "Multiplication"}, current_.type);
    strength_ = new EffectValueField(this, Param(0));
    threshold_ = new EffectValueField(this, Param(1));
    SetParamField(0, strength_->GetField());
    SetParamField(1, threshold_->GetField());
    colour_ = new QToolButton(this);
    colour_->setCheckable(true);
    colour_->setIcon(colour_icon());
    colour_->setToolTip(tr("Color"));
    colour_label_ = new QLabel(tr("&Color:"), this);
    colour_label_->setBuddy(colour_);
    auto* grid = new QGridLayout;
    add_kind_row(grid, kind_, this);
    strength_->AddTo(grid, 1);
    threshold_->AddTo(grid, 2);
    grid->addWidget(colour_label_, 3, 0);
    grid->addWidget(colour_, 3, 1, Qt::AlignLeft);
    grid->setRowStretch(4, 1);
    LayOutEffectDialog(this, preview_, nullptr, grid, MakeButtonRow());

    strength_->Show(current_.strength);
    threshold_->Show(current_.threshold);
    // Checked before `toggled` is connected below, so showing the default does not run the
    // handler.
    colour_->setChecked(current_.colour != 0);
    strength_->SetHandlers([this](int value) { current_.strength = value; },
                           [this] { RefreshPreview(); });
    threshold_->SetHandlers([this](int value) { current_.threshold = value; },
                            [this] { RefreshPreview(); });
    // The type must be stored first, since UpdateControls() reads it from current_ to decide what
    // to grey out.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this](int kind) {
        current_.type = kind;
        UpdateControls();
        RefreshPreview();
    });
    connect(colour_, &QToolButton::toggled, this, [this](bool on) {
        // The effect keeps this switch as a number, 1 for on and 0 for off, which is why
        // setChecked above compares with 0.
        current_.colour = on ? 1 : 0;
        RefreshPreview();
    });
    SetPreviewControl(preview_);
    BackupObject();
    RefreshPreview();
    // Called once by hand, because the kind box was set before its handler existed and nothing
    // else has matched the controls to the default type.
    UpdateControls();
    FinishInit();
}

void CComEfNoiseDlg::UpdateControls() {
    // Type 0 is "Addition", the first entry given to make_kind_box. Changing the order there means
    // changing this test too.
    const bool added = current_.type == 0;
    threshold_->SetEnabled(added);
    colour_label_->setEnabled(added);
    colour_->setEnabled(added);
}

bool CComEfNoiseDlg::ReadBack() {
    return CheckFields({strength_, threshold_});
}
