/*
 * Connects the shell to the save wizard and the preferences sheet, both built on the stack for one
 * modal run.
 */
#include "composer/dialogs/install_dialogs.h"

#include "composer/dialogs/com_preference_sheet.h"
#include "composer/dialogs/com_save_wizard.h"
#include "composer/res/command_ids.h"
#include "platform/commands/command_router.h"

void RunSaveWizard(QWidget* parent, dDirectImage* canvas, dDirectImage* objects) {
    CComSaveWizardDialog wizard(parent);
    wizard.Run(canvas, objects);
}

void InstallComposerDialogs(platform::CCmdTarget& target, ComposerDialogHosts hosts) {
    target.on_command(ID_FILE_PREFERENCES, [hosts] {
        // The active view is asked for at each command, not at installation; an empty function
        // gives null.
        CComPreferenceSheet sheet(ThePreferences(), hosts.main_window,
                                  hosts.active_view ? hosts.active_view() : nullptr, hosts.parent);
        sheet.exec();
    });
}
