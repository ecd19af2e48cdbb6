/*
 * Builds a button row parented to the dialog and connects its signals to the dialog's slots and
 * the help service.
 */
#include "composer/dialogs/dialog_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "platform/help/help_service.h"

QDialogButtonBox* MakeDialogButtons(QDialog* dialog, uint32_t help_context) {
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, dialog);
    buttons->button(QDialogButtonBox::Help)->setText(QObject::tr("&Help"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The number is captured by value because the lambda outlives this call; the connection ends
    // when the dialog is destroyed.
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog,
                     [help_context] { platform::HelpService::instance().WinHelp(help_context); });
    return buttons;
}
