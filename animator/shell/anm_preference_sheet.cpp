/*
 * Builds three tabs of controls and moves values between them and a `CAnmPreferences` held by
 * reference. The page builders name the controls after their numeric ids, and `Spin`, `Check` and
 * `Combo` find them again by that name, so the pages must be built before `LoadPages` runs. Radio
 * groups and the colour button are kept as members instead. `LoadPages` fills the controls,
 * `StorePages` reads them back, and Apply and OK both store, save and call the refresh callback.
 * OK alone also saves the directories, which hold the last page and the palette folder.
 * `update_enabled` greys controls according to the current choices without touching their values.
 */
#include "animator/shell/anm_preference_sheet.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "animator/res/anm_strings.h"
#include "animator/settings/anm_directories.h"
#include "animator/settings/anm_preferences.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/utils/path_names.h"
#include "animator/utils/preset_palettes.h"
#include "animator/views/anm_color_button.h"
#include "platform/help/help_key.h"

namespace {

// A button's id in the group is its position in `labels`. Those ids are what `LoadPages` and
// `StorePages` exchange with the preferences, so reordering the labels changes the meaning of
// saved values.
QButtonGroup* radio_group(QWidget* page, QLayout* layout, const QStringList& labels) {
    auto* group = new QButtonGroup(page);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QRadioButton(labels[i], page);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return group;
}

// Turns a palette type into its row in the table, which is also its combo index because the combo
// is filled from the same table in the same order. A row of type 0 ends the table; a type that is
// not found gives row 0.
int preset_row(int type) {
    const PresetPaletteEntry* table = GetPresetPaletteTable();
    for (int row = 0; table[row].type != 0; ++row)
        if (table[row].type == type) return row;
    return 0;
}

} // namespace

// Both settings objects are kept by reference and must outlive the sheet. Controls are created
// first and filled last, since `LoadPages` dereferences what it looks up.
CAnmPreferenceSheet::CAnmPreferenceSheet(CAnmPreferences& preferences, CAnmDirectories& directories,
                                         std::function<void()> refresh, QWidget* parent)
    : QDialog(parent), m_preferences(preferences), m_directories(directories),
      m_refresh(std::move(refresh)) {
    setWindowTitle(tr("Preferences"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    // F1 opens the manual's page of the page shown: General, New Animation or Image.
    platform::SetHelpContext(this, [this] { return HelpContext(); });
    m_tabs->addTab(general_page(), tr("General"));
    m_tabs->addTab(attribute_page(), tr("New Animation"));
    m_tabs->addTab(image_page(), tr("Image"));
    layout->addWidget(m_tabs);
    auto* box = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    m_cancel = box->button(QDialogButtonBox::Cancel);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Apply has neither the accept nor the reject role in the button box, so it needs a connection
    // of its own and leaves the sheet open.
    connect(box->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { Apply(); });
    layout->addWidget(box);
    // The chooser is a replaceable member; an empty string from it means that the user cancelled.
    choosePaletteFile = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, QString(), folder,
                                            tr("Color Table Files (*.ctb);;All Color Table (*)"));
    };
    LoadPages();
    // A stored page number outside the existing tabs is ignored and the first tab stays current.
    // With three tabs, 0 to 2 are accepted.
    const int last = m_directories.preference_dialog_last_page;
    if (last >= 0 && last < m_tabs->count()) m_tabs->setCurrentIndex(last);
}

// The decimal id becomes the object name that `Spin` searches for. The range also clamps loaded
// values: a stored grid width of 2 would show as 4 with the range 4..100, and the next
// `StorePages` would write 4.
QSpinBox* CAnmPreferenceSheet::spin(QWidget* page, int id, int low, int high) {
    auto* box = new QSpinBox(page);
    box->setObjectName(QString::number(id));
    box->setRange(low, high);
    return box;
}

QCheckBox* CAnmPreferenceSheet::check(QWidget* page, int id, const QString& text) {
    auto* box = new QCheckBox(text, page);
    box->setObjectName(QString::number(id));
    return box;
}

QComboBox* CAnmPreferenceSheet::combo(QWidget* page, int id, const QStringList& items) {
    auto* box = new QComboBox(page);
    box->setObjectName(QString::number(id));
    box->addItems(items);
    return box;
}

// Searches all descendants by type and name, so it works for controls on hidden tabs too. It
// returns null for an id that no page created, and the callers here dereference without a test; a
// new id needs its control built first.
QSpinBox* CAnmPreferenceSheet::Spin(int id) const {
    return findChild<QSpinBox*>(QString::number(id));
}

QCheckBox* CAnmPreferenceSheet::Check(int id) const {
    return findChild<QCheckBox*>(QString::number(id));
}

QComboBox* CAnmPreferenceSheet::Combo(int id) const {
    return findChild<QComboBox*>(QString::number(id));
}

QWidget* CAnmPreferenceSheet::general_page() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGroupBox(tr("Grid Settings"), page);
    auto* form = new QFormLayout(grid);
    auto* distance = spin(page, kPrefGridWidth, 4, 100);
    distance->setSuffix(tr(" pixels"));
    form->addRow(tr("&Distance"), distance);
    m_gridColour = new CAnmColorButton(page);
    connect(m_gridColour, &QPushButton::clicked, this, [this] {
        // The colour is 0x00BBGGRR with red in the lowest byte. For example 0x000080FF splits into
        // red 255, green 128 and blue 0, and the chosen colour is packed the same way.
        const uint32_t c = m_gridColour->GetColor();
        const QColor chosen = QColorDialog::getColor(
            QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)), this);
        // A cancelled colour dialog returns an invalid colour, which leaves the button as it was.
        if (chosen.isValid())
            m_gridColour->SetColor(uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 |
                                   uint32_t(chosen.blue()) << 16);
    });
    form->addRow(tr("&Color"), m_gridColour);
    form->addRow(check(page, kPrefShowGrid, tr("Show &Grid")));
    form->addRow(check(page, kPrefSnapGrid, tr("S&nap to Grid")));
    layout->addWidget(grid);
    auto* history = new QFormLayout;
    // The box range is what limits the stored history length to 1..20, because `StorePages` copies
    // the value without a check.
    auto* count = spin(page, kPrefHistory, 1, 20);
    count->setSuffix(tr(" times"));
    history->addRow(tr("Number of Actions in &History"), count);
    layout->addLayout(history);
    layout->addWidget(check(page, kPrefStartup, tr("&Show Startup Dialog")));
    layout->addStretch();
    return page;
}

QWidget* CAnmPreferenceSheet::attribute_page() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* palette = new QGroupBox(tr("Global Palette Settings"), page);
    auto* paletteLayout = new QVBoxLayout(palette);
    m_paletteType =
        radio_group(page, paletteLayout,
                    {tr("&Don't use global palette."), tr("&Select from preset palettes."),
                     tr("&Use a custom palette.")});
    // One item for each table row, in table order and up to the row of type 0. `StorePages`
    // indexes the table with the combo's index, so sorting or filtering this list would store the
    // wrong type.
    QStringList presets;
    for (const PresetPaletteEntry* e = GetPresetPaletteTable(); e->type != 0; ++e)
        presets << QString::fromStdString(LoadAnmString(uint32_t(e->string_id)));
    // The layout holds the three radio buttons at 0, 1 and 2 here. Inserting at 2 puts the combo
    // right below the preset choice and pushes the custom choice down, next to its file row.
    paletteLayout->insertWidget(2, combo(page, kPrefPreset, presets));
    auto* file = new QHBoxLayout;
    m_paletteFile = new QLineEdit(page);
    file->addWidget(m_paletteFile);
    auto* reference = new QPushButton(tr("&Reference..."), page);
    // `update_enabled` finds the button by this name; the two strings must stay equal.
    reference->setObjectName("1124");
    connect(reference, &QPushButton::clicked, this, [this] { choose_palette_file(); });
    file->addWidget(reference);
    paletteLayout->addLayout(file);
    layout->addWidget(palette);
    auto* size = new QGroupBox(tr("Image Size"), page);
    auto* sizeForm = new QFormLayout(size);
    sizeForm->addRow(check(page, kPrefAutosize, tr("Set image size &automatically.")));
    sizeForm->addRow(tr("&Width"), spin(page, kPrefWidth, 1, 2048));
    sizeForm->addRow(tr("&Height"), spin(page, kPrefHeight, 1, 2048));
    layout->addWidget(size);
    auto* repeat = new QGroupBox(tr("Number of Times to Repeat"), page);
    auto* repeatLayout = new QHBoxLayout(repeat);
    // Id 0 is infinite and id 1 is finite; loading, storing and the enabling of the loop count
    // rely on this order.
    m_repeat = radio_group(page, repeatLayout, {tr("&Infinite"), tr("&Finite")});
    auto* loops = spin(page, kPrefLoopCount, 1, 65535);
    loops->setSuffix(tr(" times"));
    repeatLayout->addWidget(loops);
    layout->addWidget(repeat);
    layout->addStretch();
    // These signals come from clicks and not from `setChecked`, which is why `LoadPages` calls
    // `update_enabled` itself.
    connect(m_paletteType, &QButtonGroup::idClicked, this, [this] { update_enabled(); });
    connect(m_repeat, &QButtonGroup::idClicked, this, [this] { update_enabled(); });
    connect(Check(kPrefAutosize), &QCheckBox::clicked, this, [this] { update_enabled(); });
    return page;
}

// The items' order on this page is part of the saved format: the combo indices and the axis ids go
// into the preferences as they are.
QWidget* CAnmPreferenceSheet::image_page() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* inserting = new QGroupBox(tr("Inserting Image"), page);
    auto* form = new QFormLayout(inserting);
    form->addRow(check(page, kPrefInterlace, tr("Interlace")));
    // Shown in milliseconds but stored in units of ten, so the upper limit 655350 corresponds to a
    // stored 65535.
    auto* delay = spin(page, kPrefDelay, 0, 655350);
    delay->setSingleStep(10);
    delay->setSuffix(tr(" (msec)"));
    form->addRow(tr("Delay Time"), delay);
    form->addRow(tr("Disposal Method"),
                 combo(page, kPrefDisposal,
                       {tr("Not Defined"), tr("Leave the Image As Is"),
                        tr("Restore to Background Color"), tr("Restore to Previous State")}));
    // The nine positions run row by row, so the index is row * 3 + column. Middle Right, for
    // instance, is 1 * 3 + 2 = 5.
    form->addRow(tr("Position"),
                 combo(page, kPrefPlacement,
                       {tr("Top Left"), tr("Top Center"), tr("Top Right"), tr("Middle Left"),
                        tr("Middle Center"), tr("Middle Right"), tr("Bottom Left"),
                        tr("Bottom Center"), tr("Bottom Right")}));
    form->addRow(tr("Palette"),
                 combo(page, kPrefPalette, {tr("Global Palette"), tr("Local Palette")}));
    layout->addWidget(inserting);
    auto* changing = new QGroupBox(tr("Changing Palette"), page);
    auto* changingForm = new QFormLayout(changing);
    changingForm->addRow(tr("Conversion Method"),
                         combo(page, kPrefDither, {tr("Dither"), tr("No Dither")}));
    layout->addWidget(changing);
    auto* axis = new QGroupBox(tr("Invert/Rotate Axis"), page);
    auto* axisLayout = new QVBoxLayout(axis);
    m_axis = radio_group(page, axisLayout, {tr("Center of the Image"), tr("Center of the Screen")});
    layout->addWidget(axis);
    layout->addStretch();
    return page;
}

// Overwrites whatever the controls show, including edits not yet applied. Numbers outside a box's
// range are clamped by the box.
void CAnmPreferenceSheet::LoadPages() {
    const CAnmPreferences& p = m_preferences;
    Spin(kPrefGridWidth)->setValue(p.grid_width);
    m_gridColour->SetColor(uint32_t(p.grid_color));
    Check(kPrefShowGrid)->setChecked(p.show_grid);
    Check(kPrefSnapGrid)->setChecked(p.snap_grid);
    Spin(kPrefHistory)->setValue(p.max_history);
    Check(kPrefStartup)->setChecked(p.show_startup_dialog);
    // A stored number without a matching button gives null, and the group then keeps the choice it
    // had.
    if (QAbstractButton* b = m_paletteType->button(p.global_palette_type)) b->setChecked(true);
    Combo(kPrefPreset)->setCurrentIndex(preset_row(p.preset_palette_type));
    m_paletteFile->setText(QString::fromStdString(p.custom_palette_filename));
    Check(kPrefAutosize)->setChecked(p.autosize);
    Spin(kPrefWidth)->setValue(p.width);
    Spin(kPrefHeight)->setValue(p.height);
    m_repeat->button(p.infinite_loop ? 0 : 1)->setChecked(true);
    Spin(kPrefLoopCount)->setValue(p.loop_count);
    Check(kPrefInterlace)->setChecked(p.interlace);
    // Stored tens of milliseconds become milliseconds: 12 shows as 120.
    Spin(kPrefDelay)->setValue(p.delay * 10);
    Combo(kPrefDisposal)->setCurrentIndex(p.disposal_method);
    Combo(kPrefPlacement)->setCurrentIndex(p.placement);
    Combo(kPrefPalette)->setCurrentIndex(p.palette);
    Combo(kPrefDither)->setCurrentIndex(p.dither);
    if (QAbstractButton* b = m_axis->button(p.transform_axis)) b->setChecked(true);
    // Setting the controls from code does not emit the click signals, so the enabled states are
    // brought up to date here.
    update_enabled();
}

// Reads every page, visible or not, and greyed controls too. Values of an option that is switched
// off, such as the width under automatic sizing, are therefore kept for later. It changes the
// preferences in memory; saving is left to the callers.
void CAnmPreferenceSheet::StorePages() {
    CAnmPreferences& p = m_preferences;
    p.grid_width = Spin(kPrefGridWidth)->value();
    p.grid_color = int32_t(m_gridColour->GetColor());
    p.show_grid = Check(kPrefShowGrid)->isChecked();
    p.snap_grid = Check(kPrefSnapGrid)->isChecked();
    p.max_history = Spin(kPrefHistory)->value();
    p.show_startup_dialog = Check(kPrefStartup)->isChecked();
    // `checkedId` is -1 while nothing is checked; the stored choice then stays.
    if (m_paletteType->checkedId() >= 0) p.global_palette_type = m_paletteType->checkedId();
    // Without a current item the index is -1, which is raised to 0 so that the table is not read
    // before its start.
    p.preset_palette_type =
        GetPresetPaletteTable()[std::max(0, Combo(kPrefPreset)->currentIndex())].type;
    p.custom_palette_filename = m_paletteFile->text().toStdString();
    p.autosize = Check(kPrefAutosize)->isChecked();
    p.width = Spin(kPrefWidth)->value();
    p.height = Spin(kPrefHeight)->value();
    p.infinite_loop = m_repeat->checkedId() == 0;
    p.loop_count = Spin(kPrefLoopCount)->value();
    p.interlace = Check(kPrefInterlace)->isChecked();
    // Integer division drops the last digit: a typed 125 is stored as 12 and shows as 120 when
    // loaded again.
    p.delay = Spin(kPrefDelay)->value() / 10;
    p.disposal_method = Combo(kPrefDisposal)->currentIndex();
    p.placement = Combo(kPrefPlacement)->currentIndex();
    p.palette = Combo(kPrefPalette)->currentIndex();
    p.dither = Combo(kPrefDither)->currentIndex();
    if (m_axis->checkedId() >= 0) p.transform_axis = m_axis->checkedId();
}

// Works from the controls and not from the preferences, so it follows clicks before anything is
// stored. Palette ids are 1 for a preset and 2 for a custom file; with 0 or no choice both parts
// are greyed.
void CAnmPreferenceSheet::update_enabled() {
    const int type = m_paletteType->checkedId();
    Combo(kPrefPreset)->setEnabled(type == 1);
    m_paletteFile->setEnabled(type == 2);
    if (auto* reference = findChild<QPushButton*>("1124")) reference->setEnabled(type == 2);
    const bool manual = !Check(kPrefAutosize)->isChecked();
    Spin(kPrefWidth)->setEnabled(manual);
    Spin(kPrefHeight)->setEnabled(manual);
    Spin(kPrefLoopCount)->setEnabled(m_repeat->checkedId() == 1);
}

// The picked path goes into the text field and reaches the preferences with the next `StorePages`.
// Cancelling changes neither the field nor the remembered folder.
void CAnmPreferenceSheet::choose_palette_file() {
    const QString path =
        choosePaletteFile(QString::fromStdString(m_directories.palette_default_directory));
    if (!path.isEmpty()) {
        m_paletteFile->setText(path);
        // Kept in memory now, saved with the directories when the sheet ends with OK.
        m_directories.palette_default_directory = GetPathFolder(path.toStdString());
    }
    update_enabled();
}

// `StorePages` must come first, because both the save and the refresh work from the preferences.
// The directories are not saved here, and closing the sheet afterwards does not take the applied
// values back.
void CAnmPreferenceSheet::Apply() {
    StorePages();
    m_preferences.Save();
    if (m_refresh) m_refresh();
    m_cancel->setText(tr("Close"));
}

// The table is in tab order. Index 1 gives the base plus 107; index 0, no current tab (-1) or a
// number past the last page gives the General page.
uint32_t CAnmPreferenceSheet::HelpContext() const {
    static constexpr int kPages[] = {kGeneralTemplate, kAttributeTemplate, kImageTemplate};
    const int index = m_tabs->currentIndex();
    return kAnmHelpContextBase + uint32_t(kPages[index > 0 && index < 3 ? index : 0]);
}

// Does the work of `Apply` and also records the current tab, so leaving by Cancel keeps the page
// remembered earlier. `Save` on the directories writes a palette folder picked in this session as
// well. The base class call comes last because it ends the dialog.
void CAnmPreferenceSheet::accept() {
    StorePages();
    m_preferences.Save();
    if (m_refresh) m_refresh();
    m_directories.preference_dialog_last_page = m_tabs->currentIndex();
    m_directories.Save();
    QDialog::accept();
}
