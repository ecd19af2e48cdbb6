/*
 * Asks what to do first and hands the answer back as a number. Each button carries its choice
 * number as its object name, by which Button finds it again, and its click goes through Choose,
 * which stores the number and ends the dialog. The caller reads the choice and the check box
 * afterwards; nothing is opened or saved here.
 */
#include "animator/shell/anm_startup_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

#include "animator/shell/anm_command_ids.h"
#include "platform/help/help_key.h"
#include "platform/settings/settings_store.h"

std::string SampleFolder() {
    return GetTopFolder() + "/sample/image/anim";
}

bool SampleFolderExists() {
    // The error_code overload returns false instead of throwing when the folder cannot be
    // examined.
    std::error_code error;
    return std::filesystem::is_directory(SampleFolder(), error);
}

CAnmStartupDialog::CAnmStartupDialog(bool sampleFolderExists, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Startup"));
    platform::SetHelpContext(this, [this] { return HelpContext(); });
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    struct Entry {
        int choice;
        const char* icon;
        const char* label;
    };
    const Entry entries[] = {{choiceWizard, ":/icons/162.svg", "Animation &Wizard"},
                             {choiceNew, ":/icons/163.svg", "&New"},
                             {choiceOpen, ":/icons/164.svg", "&Open"},
                             {choiceSample, ":/icons/165.svg", "Open &Sample File"}};
    int row = 0;
    for (const Entry& entry : entries) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::number(entry.choice));
        button->setIcon(QIcon(entry.icon));
        button->setIconSize(QSize(32, 32));
        button->setFixedSize(48, 48);
        // The choice is copied into the lambda because the entries array is gone once the
        // constructor returns, while clicks come later.
        connect(button, &QPushButton::clicked, this,
                [this, choice = entry.choice] { Choose(choice); });
        auto* label = new QLabel(tr(entry.label), this);
        label->setBuddy(button);
        grid->addWidget(button, row, 0);
        grid->addWidget(label, row, 1);
        ++row;
    }
    // Must follow the loop, since Button finds nothing until the child named 4 exists.
    Button(choiceSample)->setEnabled(sampleFolderExists);
    layout->addLayout(grid);
    m_dontShow = new QCheckBox(tr("&Don't show this dialog next time."), this);
    layout->addWidget(m_dontShow);
    auto* close = new QPushButton(tr("&Close"), this);
    close->setObjectName(QString::number(choiceClose));
    connect(close, &QPushButton::clicked, this, [this] { Choose(choiceClose); });
    layout->addWidget(close, 0, Qt::AlignRight);
}

bool CAnmStartupDialog::GetDontShow() const {
    return m_dontShow->isChecked();
}

QPushButton* CAnmStartupDialog::Button(int choice) const {
    return findChild<QPushButton*>(QString::number(choice));
}

// Close ends the dialog as accepted too, so the dialog result does not tell the choices apart.
// Escape rejects instead and leaves the initial choiceClose, so GetChoice then reads the same as
// after Close.
void CAnmStartupDialog::Choose(int choice) {
    m_choice = choice;
    accept();
}

uint32_t CAnmStartupDialog::HelpContext() const {
    return kAnmHelpContextBase + kTemplateId;
}
