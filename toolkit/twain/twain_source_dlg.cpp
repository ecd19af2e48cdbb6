#include "toolkit/twain/twain_source_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/help_service.h"

CQarTwainSourceDlg::CQarTwainSourceDlg(const std::vector<std::string>& names,
                                       const std::string& default_name, QWidget* parent)
    : QDialog(parent), combo_(new QComboBox(this)) {
    setWindowTitle(tr("Open Image from a TWAIN Device"));
    auto* group = new QGroupBox(tr("TWAIN Device"), this);
    auto* group_layout = new QVBoxLayout(group);
    group_layout->addWidget(combo_);
    combo_->setMinimumWidth(260);
    for (const std::string& name : names)
        combo_->addItem(QString::fromStdString(name));
    combo_->setCurrentText(QString::fromStdString(default_name));
    const int index = combo_->findText(QString::fromStdString(default_name));
    if (index >= 0) combo_->setCurrentIndex(index);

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
    return combo_->currentText().toStdString();
}

std::optional<std::string> CQarTwainSourceDlg::Choose(const std::vector<std::string>& names,
                                                      const std::string& default_name,
                                                      QWidget* parent) {
    CQarTwainSourceDlg dialog(names, default_name, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.GetSourceName();
}
