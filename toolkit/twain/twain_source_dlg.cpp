/*
 * Asks the user which scanner to use and keeps the window alive while scanners are searched for.
 * The chooser shows readable labels but carries each device's own name as item data, so the answer
 * can be passed back to the session unchanged. The search dialog runs no search itself: it waits
 * in event loops on the caller's thread until the worker thread ends or the user cancels. Both
 * dialogs live on the stack of a static call that returns only the outcome.
 */
#include "toolkit/twain/twain_source_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/help/help_service.h"
#include "platform/settings/application_title.h"

namespace {

/// Makes `dialog` wide enough for its whole title beside the window manager's buttons.
void fit_title(QDialog& dialog) {
    constexpr int kTitleButtonsRoom = 160;
    // Reads the window title, so the title must be set before this is called; a title 240 pixels
    // wide gives a minimum of 400.
    dialog.setMinimumWidth(dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) +
                           kTitleButtonsRoom);
}

} // namespace

CQarTwainSourceDlg::CQarTwainSourceDlg(const std::vector<std::string>& names,
                                       const std::vector<std::string>& labels,
                                       const std::string& default_name, QWidget* parent)
    : QDialog(parent), combo_(new QComboBox(this)) {
    setWindowTitle(tr("Open Image from a TWAIN Device"));
    auto* group = new QGroupBox(tr("TWAIN Device"), this);
    auto* group_layout = new QVBoxLayout(group);
    group_layout->addWidget(combo_);
    combo_->setMinimumWidth(260);
    for (size_t i = 0; i < names.size(); ++i) {
        // A missing or empty label falls back to the name, so `labels` may be shorter than
        // `names`.
        const std::string& label = i < labels.size() && !labels[i].empty() ? labels[i] : names[i];
        combo_->addItem(QString::fromStdString(label), QString::fromStdString(names[i]));
    }
    // An unlisted default gives -1, and the combo box stays on its first entry.
    const int index = combo_->findData(QString::fromStdString(default_name));
    if (index >= 0) combo_->setCurrentIndex(index);
    fit_title(*this);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("&Open Image"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(tr("&Help"), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked,
            [] { platform::HelpService::instance().WinHelp(kHelpContext); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

std::string CQarTwainSourceDlg::GetSourceName() const {
    // An empty list has no current data and yields an empty string.
    const QVariant name = combo_->currentData();
    return (name.isValid() ? name.toString() : combo_->currentText()).toStdString();
}

std::optional<std::string> CQarTwainSourceDlg::Choose(const std::vector<std::string>& names,
                                                      const std::vector<std::string>& labels,
                                                      const std::string& default_name,
                                                      QWidget* parent) {
    CQarTwainSourceDlg dialog(names, labels, default_name, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.GetSourceName();
}

CQarTwainSearchDlg::CQarTwainSearchDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromStdString(platform::ApplicationTitle()));
    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0); // no end known: the bar only shows that the search runs
    busy->setTextVisible(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Looking for scanners..."), this));
    layout->addWidget(busy);
    layout->addWidget(buttons);
    fit_title(*this);
}

// Cancelling returns false but does not stop the thread; the caller must keep it alive and wait
// for it before using the library again.
bool CQarTwainSearchDlg::Await(QThread& search, QWidget* parent) {
    CQarTwainSearchDlg dialog(parent);
    QEventLoop moment;
    bool finished = false;
    // Connected before the thread is asked whether it ended: its end is seen either way.
    connect(&search, &QThread::finished, &dialog, [&] {
        // Runs on the waiting thread, because `dialog` lives there and the signal is queued to it,
        // so the flag needs no lock.
        finished = true;
        moment.quit();
        dialog.accept();
    });
    if (search.isFinished()) return true;
    // For the first moment the window repaints and timers run, but clicks and keys wait:
    // the window must not start another command while the search owns the scanner library.
    QTimer::singleShot(kQuietMs, &moment, &QEventLoop::quit);
    moment.exec(QEventLoop::ExcludeUserInputEvents);
    // The flag is tested first because exec() would discard an accept() made before it and then
    // wait for an end already reported.
    return finished || dialog.exec() == QDialog::Accepted;
}
