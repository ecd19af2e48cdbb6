/*
 * Builds three palette dialogs around a shared grid widget that holds the colours and the
 * selection. Grid clicks and buttons change the grid first, and the entry fields and button states
 * are then refreshed from it, so the grid is the one source of what is shown and returned. In the
 * edit dialog the handlers end in UpdateControls whenever they changed the grid, and the user's
 * part in files and presets runs through replaceable prompts. The caller fills the grid after
 * construction, and for the edit dialog then calls Start.
 */
#include "animator/shell/anm_palette_dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "animator/res/anm_strings.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_palette_file.h"
#include "animator/shell/anm_palette_grid.h"
#include "animator/utils/preset_palettes.h"
#include "animator/views/anm_color_button.h"
#include "core/model/colormap.h"
#include "platform/help/help_service.h"
#include "platform/save/shown_text.h"

namespace {

const QString kPaletteFilter = QStringLiteral("Color Table Files (*.ctb);;All Color Table (*)");

// The prompts keep only the `owner` pointer and open their dialogs when called, so they can be
// made while the owner is still being constructed. They must not be called after it is gone.
PaletteFilePrompts default_prompts(QWidget* owner) {
    PaletteFilePrompts p;
    p.save_path = [owner]() -> std::optional<std::filesystem::path> {
        QFileDialog dialog(owner, QString(), QString(), kPaletteFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("ctb");
        // The dialog itself asks below, whatever the platform's own dialog would do.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().front().toStdString();
    };
    p.open_path = [owner]() -> std::optional<std::filesystem::path> {
        const QString path =
            QFileDialog::getOpenFileName(owner, QString(), QString(), kPaletteFilter);
        if (path.isEmpty()) return std::nullopt;
        return path.toStdString();
    };
    p.ask_overwrite = [owner](const std::filesystem::path& path) {
        return QMessageBox::question(owner, owner->windowTitle(),
                                     QObject::tr("%1 already exists.\nDo you want to replace it?")
                                         .arg(platform::ShownPath(path))) == QMessageBox::Yes;
    };
    p.message = [owner](const QString& text) {
        QMessageBox::warning(owner, owner->windowTitle(), text);
    };
    p.choose_preset = [owner]() -> std::optional<int> {
        CAnmPresetPaletteDlg dialog(owner);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        // Translates the chosen row into the preset's type, which is what MakePresetPalette takes;
        // the row number itself stays inside the preset dialog.
        return GetPresetPaletteTable()[dialog.GetChoice()].type;
    };
    return p;
}

QLabel* value_label(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(60);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString preset_name(int row) {
    return QString::fromStdString(LoadAnmString(uint32_t(GetPresetPaletteTable()[row].string_id)));
}

// The table has no stored length: an entry of type 0 ends it and is not counted.
int preset_count() {
    int n = 0;
    while (GetPresetPaletteTable()[n].type != 0)
        ++n;
    return n;
}

} // namespace

// Splits a grid colour, which has red in the top byte and an unused low byte. 0xFF800000 gives
// "255", "128", "0" and "#ff8000". An index outside the grid gives empty texts, which is how the
// fields are cleared.
PaletteEntryTexts EntryTexts(const CAnmPaletteGrid& grid, int index) {
    if (index < 0 || index >= grid.GetCount()) return {};
    const uint32_t c = grid.GetColor(index);
    const int r = int(c >> 24), g = int((c >> 16) & 0xFF), b = int((c >> 8) & 0xFF);
    return {QString::number(index), QString::number(r), QString::number(g), QString::number(b),
            QString::asprintf("#%02x%02x%02x", r, g, b)};
}

PaletteEntryFields::PaletteEntryFields(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    m_count = value_label(this);
    form->addRow(tr("Number of Colors:"), m_count);
    // The order must match the texts in Show, and Hex reads the last of them by its position, 4.
    const char* labels[] = {"Index:", "R :", "G :", "B :", "Hex :"};
    for (int i = 0; i < 5; ++i) {
        m_fields[i] = value_label(this);
        form->addRow(tr(labels[i]), m_fields[i]);
    }
}

void PaletteEntryFields::Show(const CAnmPaletteGrid& grid, int index) {
    const PaletteEntryTexts t = EntryTexts(grid, index);
    const QString* texts[] = {&t.index, &t.red, &t.green, &t.blue, &t.hex};
    for (int i = 0; i < 5; ++i)
        m_fields[i]->setText(*texts[i]);
}

void PaletteEntryFields::SetCount(int count) {
    m_count->setText(QString::number(count));
}

QString PaletteEntryFields::Hex() const {
    return m_fields[4]->text();
}

namespace {

/// A button row of `buttons` and "&Help" (57670), which opens the dialog's page of the
/// manual: the help base plus its template number.
QDialogButtonBox* dialog_buttons(QDialog* dialog, QDialogButtonBox::StandardButtons buttons,
                                 uint32_t templateId) {
    auto* box = new QDialogButtonBox(buttons | QDialogButtonBox::Help, dialog);
    QPushButton* help = box->button(QDialogButtonBox::Help);
    help->setText(QObject::tr("&Help"));
    // The command id serves as the object name, the same scheme by which the edit dialog finds its
    // buttons.
    help->setObjectName(QString::number(ID_ANM_HELP));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The id is captured by value because the handler runs long after this function has returned.
    QObject::connect(box, &QDialogButtonBox::helpRequested, dialog, [templateId] {
        platform::HelpService::instance().WinHelp(kAnmHelpContextBase + templateId);
    });
    return box;
}

} // namespace

CAnmColorIndexDlg::CAnmColorIndexDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Color Palette"));
    auto* layout = new QHBoxLayout(this);
    m_grid = new CAnmPaletteGrid(this);
    m_grid->setMinimumSize(200, 200);
    layout->addWidget(m_grid, 1);
    auto* side = new QVBoxLayout;
    m_fields = new PaletteEntryFields(this);
    side->addWidget(m_fields);
    side->addStretch();
    side->addWidget(dialog_buttons(this, QDialogButtonBox::Cancel, kTemplateId));
    layout->addLayout(side);
    // Between cells and in the margin the grid reports -1, so the fields go blank there.
    m_grid->onHover = [this](int index) { m_fields->Show(*m_grid, index); };
    m_grid->onClick = [this](int index) {
        m_fields->Show(*m_grid, index);
        if (index < 0) return;
        // The selection is stored before the dialog closes, since the caller reads the chosen
        // index from the grid. A click beside the cells has already returned and leaves the dialog
        // open.
        m_grid->SetSelection(index);
        accept();
    };
}

// The count and the current entry are filled in here and not in the constructor, because the grid
// receives its palette only after the dialog is built.
void CAnmColorIndexDlg::showEvent(QShowEvent* event) {
    m_fields->SetCount(m_grid->GetCount());
    m_fields->Show(*m_grid, m_grid->GetSelection());
    QDialog::showEvent(event);
}

CAnmEditPaletteDlg::CAnmEditPaletteDlg(QWidget* parent)
    : QDialog(parent), m_prompts(default_prompts(this)) {
    setWindowTitle(tr("Edit Color Palette"));
    auto* layout = new QHBoxLayout(this);
    m_grid = new CAnmPaletteGrid(this);
    m_grid->setMinimumSize(240, 240);
    layout->addWidget(m_grid, 1);
    auto* side = new QVBoxLayout;
    m_fields = new PaletteEntryFields(this);
    side->addWidget(m_fields);
    m_colour = new CAnmColorButton(this);
    m_colour->setText(tr("&E"));
    connect(m_colour, &QPushButton::clicked, this, [this] { EditColor(); });
    auto* grid = new QGridLayout;
    grid->addWidget(m_colour, 0, 0);
    const std::pair<int, const char*> buttons[] = {{kPaletteAdd, "&Add"},
                                                   {kPaletteDelete, "&Delete"},
                                                   {kPaletteSave, "&Save..."},
                                                   {kPaletteLoad, "&Load..."},
                                                   {kPaletteSelect, "S&elect..."}};
    // Cell 0 holds the colour button, so these start at 1: Add goes to row 0, column 1, and Delete
    // to row 1, column 0.
    int cell = 1;
    for (const auto& [id, label] : buttons) {
        auto* button = new QPushButton(tr(label), this);
        // Button looks the buttons up by this name, so the names must be set before the
        // connections below and must differ within the dialog.
        button->setObjectName(QString::number(id));
        // Keeps Enter from pressing one of these as the dialog's default button.
        button->setAutoDefault(false);
        grid->addWidget(button, cell / 2, cell % 2);
        ++cell;
    }
    side->addLayout(grid);
    connect(Button(kPaletteAdd), &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(Button(kPaletteDelete), &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(Button(kPaletteSave), &QPushButton::clicked, this, [this] { OnSave(); });
    connect(Button(kPaletteLoad), &QPushButton::clicked, this, [this] { OnLoad(); });
    connect(Button(kPaletteSelect), &QPushButton::clicked, this, [this] { OnSelectPreset(); });
    m_remap = new QCheckBox(tr("&Re-allocate color map."), this);
    side->addWidget(m_remap);
    side->addStretch();
    QDialogButtonBox* box =
        dialog_buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, kTemplateId);
    // UpdateControls finds OK by this name in order to disable it for a palette that is too small.
    box->button(QDialogButtonBox::Ok)->setObjectName(QString::number(kPaletteOk));
    side->addWidget(box);
    layout->addLayout(side);
    // A click beside the cells passes -1, which clears the selection and disables the colour and
    // Delete buttons.
    m_grid->onClick = [this](int index) {
        m_grid->SetSelection(index);
        UpdateControls();
    };
    // The cell's index is not needed: the first press of the double click has already selected it
    // through onClick.
    m_grid->onDoubleClick = [this](int) { EditColor(); };
}

QPushButton* CAnmEditPaletteDlg::Button(int id) const {
    return findChild<QPushButton*>(QString::number(id));
}

bool CAnmEditPaletteDlg::GetRemap() const {
    return m_remap->isChecked();
}

void CAnmEditPaletteDlg::SetRemap(bool remap) {
    m_remap->setChecked(remap);
}

// Call this after the grid is filled and SetRemap is done: the current size becomes the one that
// later sizes are compared with, and the current tick the one to return to. An empty grid starts
// with no selection.
void CAnmEditPaletteDlg::Start() {
    m_startCount = m_grid->GetCount();
    m_savedRemap = GetRemap();
    m_remapFree = true;
    m_grid->SetSelection(m_grid->GetCount() > 0 ? 0 : -1);
    UpdateControls();
}

// Brings every control in line with the grid. Starting from 16 colours, adding one saves the
// user's tick, then forces the box on and locks it; deleting back to 16 restores the tick and
// unlocks it.
void CAnmEditPaletteDlg::UpdateControls() {
    const int count = m_grid->GetCount();
    m_fields->SetCount(count);
    // A palette of another size cannot keep the images' indices: re-mapping is forced.
    if (m_remapFree && count != m_startCount) {
        m_remapFree = false;
        // `m_remapFree` lets this run only on leaving the starting size. At 18 colours the saved
        // tick is therefore not overwritten by the forced one.
        m_savedRemap = GetRemap();
        m_remap->setChecked(true);
        m_remap->setEnabled(false);
    } else if (!m_remapFree && count == m_startCount) {
        m_remapFree = true;
        m_remap->setChecked(m_savedRemap);
        m_remap->setEnabled(true);
    }
    const int selected = m_grid->GetSelection();
    const bool hasSelection = selected >= 0 && selected < count;
    m_fields->Show(*m_grid, hasSelection ? selected : -1);
    // The button takes red in the lowest byte, the grid keeps it in the highest, hence the
    // conversion.
    if (hasSelection) m_colour->SetColor(GridToColorRef(m_grid->GetColor(selected)));
    m_colour->setEnabled(hasSelection);
    Button(kPaletteDelete)->setEnabled(hasSelection);
    // Add stops at 256 entries, while Save and OK need at least two.
    Button(kPaletteAdd)->setEnabled(count < 256);
    Button(kPaletteSave)->setEnabled(count > 1);
    if (auto* ok = findChild<QPushButton*>(QString::number(kPaletteOk))) ok->setEnabled(count > 1);
}

void CAnmEditPaletteDlg::EditColor() {
    const int selected = m_grid->GetSelection();
    if (selected < 0 || selected >= m_grid->GetCount()) return;
    const uint32_t c = m_grid->GetColor(selected);
    const QColor chosen = QColorDialog::getColor(
        QColor(int(c >> 24), int((c >> 16) & 0xFF), int((c >> 8) & 0xFF)), this);
    // The colour dialog returns an invalid colour when cancelled; the entry then stays as it is.
    if (!chosen.isValid()) return;
    m_grid->SetColor(selected, uint32_t(chosen.red()) << 24 | uint32_t(chosen.green()) << 16 |
                                   uint32_t(chosen.blue()) << 8);
    UpdateControls();
}

// The new entry is black and goes before the selected one, pushing that one up by an index. With
// nothing selected the index is -1 and InsertColor appends. The new entry becomes the selection,
// ready for EditColor.
void CAnmEditPaletteDlg::OnAdd() {
    m_grid->SetSelection(m_grid->InsertColor(m_grid->GetSelection(), 0));
    UpdateControls();
}

// The grid moves the selection itself, so deleting repeatedly removes one entry after another.
void CAnmEditPaletteDlg::OnDelete() {
    m_grid->DeleteSelected();
    UpdateControls();
}

void CAnmEditPaletteDlg::OnSave() {
    const auto path = m_prompts.save_path();
    if (!path) return;
    std::error_code error;
    // A failing existence check counts as "not there" and asks nothing; if the write then fails
    // too, the message below tells the user.
    if (std::filesystem::exists(*path, error) && !m_prompts.ask_overwrite(*path)) return;
    dColormap colormap;
    m_grid->ToColormap(colormap);
    if (!SavePaletteFile(*path, colormap))
        m_prompts.message(QString::fromStdString(LoadAnmString(IDS_ANM_MSG_SAVE_FAILED))
                              .replace("%1", platform::ShownPath(*path)));
}

void CAnmEditPaletteDlg::OnLoad() {
    const auto path = m_prompts.open_path();
    if (!path) return;
    dColormap colormap;
    // A file that cannot be read leaves the grid and its selection unchanged.
    if (!LoadPaletteFile(*path, colormap)) return;
    m_grid->SetColormap(colormap);
    m_grid->SetSelection(0);
    // The loaded palette may differ in size from the starting one, which is when this forces
    // re-mapping.
    UpdateControls();
}

void CAnmEditPaletteDlg::OnSelectPreset() {
    const auto type = m_prompts.choose_preset();
    if (!type) return;
    dColormap colormap;
    // The colormap is built aside, so an unknown type leaves the grid alone.
    if (!MakePresetPalette(colormap, *type)) return;
    m_grid->SetColormap(colormap);
    m_grid->SetSelection(0);
    UpdateControls();
}

CAnmPresetPaletteDlg::CAnmPresetPaletteDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Select Preset Color Palette"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QComboBox(this);
    for (int row = 0; row < preset_count(); ++row)
        m_list->addItem(preset_name(row));
    layout->addWidget(m_list);
    m_grid = new CAnmPaletteGrid(this);
    // Read-only drops the mouse callbacks and the cell frames, leaving a plain preview.
    m_grid->SetReadOnly(true);
    m_grid->setMinimumSize(220, 220);
    layout->addWidget(m_grid, 1);
    layout->addWidget(
        dialog_buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, kTemplateId));
    // Connected only now because adding the first item already changes the current index, at a
    // time when `m_grid` does not exist yet. That is also why the first preview needs the explicit
    // call below.
    connect(m_list, &QComboBox::currentIndexChanged, this, [this] { show_preset(); });
    show_preset();
}

int CAnmPresetPaletteDlg::GetChoice() const {
    // A combo box without a current item reports -1; row 0 is used then, so the result can index
    // the table.
    return std::max(0, m_list->currentIndex());
}

void CAnmPresetPaletteDlg::show_preset() {
    dColormap colormap;
    if (MakePresetPalette(colormap, GetPresetPaletteTable()[GetChoice()].type))
        m_grid->SetColormap(colormap);
}
