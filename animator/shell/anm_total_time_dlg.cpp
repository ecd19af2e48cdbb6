/*
 * Takes a new total time either as a factor of the current one or in seconds, the two tied by
 * m_newSeconds = m_factor * m_seconds. A change in one edit recomputes both members and puts the
 * result in the other edit, whose own change runs the opposite rule. The chain ends when SetText
 * meets an equal text, or when put holds a text back because its edit has the focus; finish_typing
 * delivers that text later.
 */
#include "animator/shell/anm_total_time_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "animator/res/anm_strings.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_spin_edit.h"
#include "platform/help/dialog_buttons.h"

namespace {

// Bounds the arrows only: a total of 250.000 can be typed or shown, but a step down takes it to
// 99.
constexpr int kSpinHigh = 100;

// QString::number writes a decimal point in any locale, which is what LeadingNumber reads back.
QString factor_text(double factor) {
    return QString::number(factor, 'f', 1);
}

QString seconds_text(double seconds) {
    return QString::number(seconds, 'f', 3);
}

} // namespace

CAnmTotalTimeDlg::CAnmTotalTimeDlg(double seconds, bool hadZeroDelays, double factor,
                                   QWidget* parent)
    : QDialog(parent), m_seconds(seconds), m_factor(factor), m_newSeconds(factor * seconds) {
    setWindowTitle(tr("Total Time for Animation"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(new QLabel(tr("Current Total Time:"), this), 0, 0);
    m_current = new QLabel(seconds_text(m_seconds), this);
    m_current->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_current, 0, 1);
    grid->addWidget(new QLabel(tr("sec"), this), 0, 2);

    const auto add_edit = [this, grid](int row, const QString& label, const QString& text) {
        auto* edit = new AnmSpinEdit(this);
        edit->SetRange(0, kSpinHigh);
        edit->SetText(text);
        auto* caption = new QLabel(label, this);
        caption->setBuddy(edit);
        grid->addWidget(edit, row, 1);
        grid->addWidget(caption, row, 2);
        return edit;
    };
    grid->addWidget(new QLabel(tr("New Total Time:"), this), 1, 0);
    m_factorEdit = add_edit(1, tr("&times."), factor_text(m_factor));
    m_secondsEdit = add_edit(2, tr("&seconds."), seconds_text(m_newSeconds));
    // Attached only now because each rule writes into the other edit, so both must exist with
    // their first texts.
    m_factorEdit->onTextChanged = [this](const QString&) { factor_changed(); };
    m_secondsEdit->onTextChanged = [this](const QString&) { seconds_changed(); };
    for (AnmSpinEdit* edit : {m_factorEdit, m_secondsEdit})
        connect(edit, &QAbstractSpinBox::editingFinished, this,
                [this, edit] { finish_typing(edit); });

    QString caution = tr("* The delay time of a frame is kept in steps of 10 msec, so the new "
                         "total time may differ a little from the time given.");
    if (hadZeroDelays)
        caution += "\n" + QString::fromStdString(LoadAnmString(IDS_ANM_ZERO_DELAY_CAUTION));
    m_caution = new QLabel(caution, this);
    m_caution->setWordWrap(true);
    layout->addWidget(m_caution);

    layout->addWidget(MakeDialogButtons(this, kAnmHelpContextBase + kTemplateId));
    m_initialised = true;
}

void CAnmTotalTimeDlg::factor_changed() {
    if (!m_initialised) return;
    m_factor = LeadingNumber(m_factorEdit->text());
    m_newSeconds = m_factor * m_seconds;
    put(m_secondsEdit, seconds_text(m_newSeconds));
}

// With a current total of 3 seconds, typing 4 gives a factor of 1.333, shown as 1.3. That new text
// runs factor_changed, which makes the total 3.9 and leaves 3.900 waiting for the seconds edit.
void CAnmTotalTimeDlg::seconds_changed() {
    if (!m_initialised) return;
    m_newSeconds = LeadingNumber(m_secondsEdit->text());
    m_factor = m_newSeconds / m_seconds;
    put(m_factorEdit, factor_text(m_factor));
}

void CAnmTotalTimeDlg::put(AnmSpinEdit* edit, const QString& text) {
    // A text that changes sets the other rule going in turn. The edit the user is typing
    // in takes its text once the typing ends, so that keys are never typed into a text
    // rewritten under them.
    if (edit->hasFocus()) {
        (edit == m_factorEdit ? m_pendingFactor : m_pendingSeconds) = text;
        return;
    }
    edit->SetText(text);
}

void CAnmTotalTimeDlg::finish_typing(AnmSpinEdit* edit) {
    QString& pending = edit == m_factorEdit ? m_pendingFactor : m_pendingSeconds;
    // Null means that nothing waits; the formatted texts are never null.
    if (pending.isNull()) return;
    const QString text = pending;
    // Cleared before SetText, because the change it reports can lead back to put while this edit
    // still has the focus, and a text stored then must survive.
    pending = QString();
    edit->SetText(text);
}
