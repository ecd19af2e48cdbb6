#include "toolkit/twain/twain_source_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/help/help_service.h"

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
        const std::string& label = i < labels.size() && !labels[i].empty() ? labels[i] : names[i];
        combo_->addItem(QString::fromStdString(label), QString::fromStdString(names[i]));
    }
    const int index = combo_->findData(QString::fromStdString(default_name));
    if (index >= 0) combo_->setCurrentIndex(index);
    // Wide enough for the whole title beside the window manager's buttons.
    constexpr int kTitleButtonsRoom = 160;
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + kTitleButtonsRoom);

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
