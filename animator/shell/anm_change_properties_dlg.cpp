/*
 * Builds a dialog that edits a set of frame properties, each with a check box that says whether it
 * is to be applied. Clicking a check box or radio button, or picking another palette, runs
 * UpdateControls, which first pulls the widgets into m_values through exchange and then sets
 * enabled states and ranges from it. OK runs exchange once more and closes the dialog only when it
 * succeeds. m_values is therefore the shared state: it fills the widgets at the start and holds
 * the result at the end.
 */
#include "animator/shell/anm_change_properties_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_spin_edit.h"
#include "platform/help/dialog_buttons.h"

namespace {

/// The delay arrows step by 10 ms, up to this.
constexpr int kDelaySpinHigh = 32767;

} // namespace

CAnmChangePropertiesDlg::CAnmChangePropertiesDlg(const AnmPropertiesContext& context,
                                                 const AnmFrameProperties& initial, QWidget* parent)
    : QDialog(parent), m_context(context), m_values(initial) {
    setWindowTitle(tr("Change Properties at One Time"));
    // The new check boxes start cleared, so any apply flags that came with the initial values are
    // dropped to match.
    m_values.apply = {};
    showMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const QString labels[kAnmPropCount] = {
        tr("&Width"),      tr("&Height"),       tr("Position &X"),
        tr("Position &Y"), tr("&Transparency"), tr("Inter&lace"),
        tr("&Delay Time"), tr("&Palette"),      tr("Disposal &Method")};
    // The property number doubles as the grid row, so the labels above and the controls placed
    // below must follow the same order.
    for (int p = 0; p < kAnmPropCount; ++p) {
        m_checks[p] = new QCheckBox(labels[p], this);
        grid->addWidget(m_checks[p], p, 0);
        connect(m_checks[p], &QCheckBox::clicked, this, [this] { UpdateControls(); });
    }
    // Rows 0 to 3 are taken by position here, so this order must match the first four labels.
    const AnmPropertyField geometry[] = {kAnmFieldWidth, kAnmFieldHeight, kAnmFieldLeft,
                                         kAnmFieldTop};
    for (int row = 0; row < 4; ++row)
        grid->addWidget(add_edit(geometry[row]), row, 1);

    auto* transparency = new QHBoxLayout;
    m_transparency = add_choice(tr("&No"), tr("Y&es"), m_values.transparency);
    for (QAbstractButton* button : m_transparency->buttons())
        transparency->addWidget(button);
    m_indexLabel = new QLabel(tr("&Index"), this);
    transparency->addWidget(m_indexLabel);
    AnmSpinEdit* index = add_edit(kAnmFieldIndex);
    m_indexLabel->setBuddy(index);
    transparency->addWidget(index);
    grid->addLayout(transparency, kAnmPropTransparency, 1);

    auto* interlace = new QHBoxLayout;
    m_interlace = add_choice(tr("N&o"), tr("Ye&s"), m_values.interlace);
    for (QAbstractButton* button : m_interlace->buttons())
        interlace->addWidget(button);
    interlace->addStretch();
    grid->addLayout(interlace, kAnmPropInterlace, 1);

    auto* delay = new QHBoxLayout;
    AnmSpinEdit* delayEdit = add_edit(kAnmFieldDelay, 10);
    // The delay's range is set once, here; UpdateControls resets the ranges of the other five
    // fields only.
    delayEdit->SetRange(0, kDelaySpinHigh);
    delay->addWidget(delayEdit);
    m_msecLabel = new QLabel(tr("(msec)"), this);
    delay->addWidget(m_msecLabel);
    grid->addLayout(delay, kAnmPropDelay, 1);

    m_palette = new QComboBox(this);
    m_palette->addItems({tr("Global Palette"), tr("Local Palette")});
    // The index is set before the signal is connected. The other way round, a change of index
    // would run UpdateControls, and with it exchange, before m_disposal exists.
    m_palette->setCurrentIndex(m_values.palette);
    connect(m_palette, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    grid->addWidget(m_palette, kAnmPropPalette, 1);
    m_disposal = new QComboBox(this);
    m_disposal->addItems({tr("Not Defined"), tr("Leave the Image As Is"),
                          tr("Restore to Background Color"), tr("Restore to Previous State")});
    m_disposal->setCurrentIndex(m_values.disposal);
    grid->addWidget(m_disposal, kAnmPropDisposal, 1);

    layout->addWidget(MakeDialogButtons(this, kAnmHelpContextBase + kTemplateId));
    // This must come last, because it reads and sets every control created above.
    UpdateControls();
}

// Creates the edit showing the field's current value and registers it in m_edits, where exchange,
// refuse and UpdateControls look it up. The caller places it in a layout.
AnmSpinEdit* CAnmChangePropertiesDlg::add_edit(AnmPropertyField field, int step) {
    auto* edit = new AnmSpinEdit(this);
    edit->SetStep(step);
    edit->SetText(QString::number(m_values.Value(field)));
    m_edits[field] = edit;
    return edit;
}

// The button ids 0 and 1 are the stored values, so checkedId can be copied straight into m_values.
// A value other than 0 or 1 leaves both buttons clear, and checkedId then gives -1.
QButtonGroup* CAnmChangePropertiesDlg::add_choice(const QString& no, const QString& yes,
                                                  int value) {
    auto* group = new QButtonGroup(this);
    group->addButton(new QRadioButton(no, this), 0);
    group->addButton(new QRadioButton(yes, this), 1);
    if (QAbstractButton* chosen = group->button(value)) chosen->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, [this] { UpdateControls(); });
    return group;
}

// Focus and selection are set before the message is shown, so that the faulty text is ready to be
// overtyped once the message is dismissed.
void CAnmChangePropertiesDlg::refuse(AnmPropertyField field, const QString& text) {
    m_edits[field]->setFocus();
    m_edits[field]->selectAll();
    showMessage(text);
}

// Copies the choices first and the numbers second, then checks them; false means the user has been
// told about one field. Nothing is rolled back on failure: the choices and every readable number
// stay in m_values, even a number that is out of range.
bool CAnmChangePropertiesDlg::exchange() {
    for (int p = 0; p < kAnmPropCount; ++p)
        m_values.apply[p] = m_checks[p]->isChecked();
    m_values.transparency = m_transparency->checkedId();
    m_values.interlace = m_interlace->checkedId();
    m_values.palette = m_palette->currentIndex();
    m_values.disposal = m_disposal->currentIndex();
    // Indexed by AnmPropertyField, so the order of these pointers must match that enumeration.
    int* const fields[] = {&m_values.width, &m_values.height, &m_values.left,
                           &m_values.top,   &m_values.index,  &m_values.delayMs};
    std::optional<AnmPropertyField> unreadable;
    for (AnmPropertyField field : kAnmPropertyFields) {
        bool ok = false;
        // Text that is no integer, is empty or overflows an int leaves the field's previous value
        // in place. With "abc" in the width and "20" in the height, the width keeps its old
        // number, the height becomes 20 and the width is remembered as the first unreadable field.
        const int value = m_edits[field]->text().trimmed().toInt(&ok);
        if (ok)
            *fields[field] = value;
        else if (!unreadable)
            unreadable = field;
    }
    // Only the first unreadable field is tested, and it is refused only if it counts under the
    // current choices. This waits until after the loop so that Counts sees all the values just
    // read.
    if (unreadable && m_values.Counts(*unreadable, m_context)) {
        refuse(*unreadable, tr("Please enter an integer."));
        return false;
    }
    if (const auto invalid = m_values.FirstInvalid(m_context)) {
        const AnmValueRange range = m_values.Range(*invalid, m_context);
        refuse(*invalid,
               tr("Please enter an integer between %1 and %2.").arg(range.low).arg(range.high));
        return false;
    }
    return true;
}

void CAnmChangePropertiesDlg::UpdateControls() {
    // A refused value is told now; the controls follow the choices all the same.
    exchange();
    // The ranges are asked for after exchange, so they reflect the choices and numbers just
    // stored.
    const AnmValueRange left = m_values.Range(kAnmFieldLeft, m_context);
    const AnmValueRange top = m_values.Range(kAnmFieldTop, m_context);
    const bool indexOn = m_values.IndexEnabled(m_context);
    const struct {
        AnmPropertyField field;
        bool enabled;
        AnmValueRange range;
    } edits[] = {
        {kAnmFieldWidth, m_values.apply[kAnmPropWidth], m_values.Range(kAnmFieldWidth, m_context)},
        {kAnmFieldHeight, m_values.apply[kAnmPropHeight],
         m_values.Range(kAnmFieldHeight, m_context)},
        {kAnmFieldLeft, m_values.apply[kAnmPropLeft], left},
        {kAnmFieldTop, m_values.apply[kAnmPropTop], top},
        {kAnmFieldIndex, indexOn, m_values.Range(kAnmFieldIndex, m_context)},
    };
    for (const auto& [field, enabled, range] : edits) {
        m_edits[field]->setEnabled(enabled);
        m_edits[field]->SetRange(range.low, range.high);
    }
    m_indexLabel->setEnabled(indexOn);
    for (QAbstractButton* button : m_transparency->buttons())
        button->setEnabled(m_values.apply[kAnmPropTransparency]);
    for (QAbstractButton* button : m_interlace->buttons())
        button->setEnabled(m_values.apply[kAnmPropInterlace]);
    m_edits[kAnmFieldDelay]->setEnabled(m_values.apply[kAnmPropDelay]);
    m_msecLabel->setEnabled(m_values.apply[kAnmPropDelay]);
    // Without a global palette even the check box is disabled, and as it starts cleared, the
    // palette property then stays unapplied.
    m_checks[kAnmPropPalette]->setEnabled(m_context.globalPalette);
    m_palette->setEnabled(m_context.globalPalette && m_values.apply[kAnmPropPalette]);
    m_disposal->setEnabled(m_values.apply[kAnmPropDisposal]);
}

// Typing in an edit does not run exchange, so the numbers are read and checked again here. On a
// refusal the dialog stays open with the faulty field selected.
void CAnmChangePropertiesDlg::accept() {
    if (exchange()) QDialog::accept();
}
