#include "composer/dialogs/install_dialogs.h"

#include <QApplication>

#include "composer/dialogs/com_preference_sheet.h"
#include "composer/dialogs/com_save_wizard.h"
#include "composer/dialogs/export_images.h"
#include "composer/res/command_ids.h"
#include "platform/command_router.h"

void InstallComposerDialogs(platform::CCmdTarget& target, ComposerDialogHosts hosts) {
    target.on_command(ID_FILE_SAVE_WIZARD, [hosts] {
        const CComposerDoc* document = hosts.document ? hosts.document() : nullptr;
        if (!document) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const CComExportImages images = MakeExportImages(*document);
        QApplication::restoreOverrideCursor();
        CComSaveWizardDialog wizard(hosts.parent);
        wizard.Run(images.canvas, images.objects);
    });
    target.on_update(ID_FILE_SAVE_WIZARD, [hosts](platform::CCmdUI& ui) {
        ui.Enable(hosts.document && hosts.document());
    });
    target.on_command(ID_FILE_PREFERENCES, [hosts] {
        CComPreferenceSheet sheet(ThePreferences(), hosts.main_window,
                                  hosts.active_view ? hosts.active_view() : nullptr, hosts.parent);
        sheet.exec();
    });
}
