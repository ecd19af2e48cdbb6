/*
 * Builds the standard buttons of a dialog and connects them to it. Both builders make the buttons
 * children of the dialog, so Qt deletes them with it, and both send Help to the shared
 * HelpService. Placing the returned row or column in the dialog is left to the caller.
 */
#include "platform/help/dialog_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/help/help_service.h"

QDialogButtonBox* MakeDialogButtons(QDialog* dialog, uint32_t help_context) {
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, dialog);
    buttons->button(QDialogButtonBox::Help)->setText(QObject::tr("&Help"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The id is captured by value, because the lambda runs long after this function has returned.
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog,
                     [help_context] { platform::HelpService::instance().WinHelp(help_context); });
    return buttons;
}

PreviewButtonColumn MakePreviewButtonColumn(QDialog* dialog, uint32_t help_context) {
    // The layout has no parent here; it gets an owner when the caller installs it.
    PreviewButtonColumn column{new QVBoxLayout, new QPushButton(QObject::tr("OK"), dialog),
                               new QPushButton(QObject::tr("&Preview"), dialog),
                               new QPushButton(QObject::tr("&Reset"), dialog)};
    column.ok->setDefault(true);
    auto* cancel = new QPushButton(QObject::tr("Cancel"), dialog);
    auto* help = new QPushButton(QObject::tr("&Help"), dialog);
    // This order is the order on screen, from top to bottom.
    for (QPushButton* button : {column.ok, cancel, column.preview, column.reset, help})
        column.layout->addWidget(button);
    column.layout->addStretch(1);
    QObject::connect(column.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, dialog,
                     [help_context] { platform::HelpService::instance().WinHelp(help_context); });
    return column;
}
