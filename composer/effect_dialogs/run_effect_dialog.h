#pragma once
// Runs one options dialog class modally for the effect host.

#include <QDialog>

#include "composer/effect_dialogs/effect_dialog_registry.h"
#include "composer/effects/effect_table.h"

/// A runner that opens a `Dialog` over the parent: 1 for OK, 2 for Cancel.
template <class Dialog> EffectDialogRunner EffectDialogRunnerOf() {
    return [](int32_t, QWidget* parent) {
        Dialog dialog(parent);
        return dialog.exec() == QDialog::Accepted ? 1 : 2;
    };
}

/// Makes `Dialog` the options dialog of the template that the effect table names for its
/// effect class.
template <class Dialog> void RegisterModalEffectDialog() {
    if (const EffectInfo* effect = FindEffectInfoOf(&Dialog::EffectClass::runtimeClass))
        RegisterEffectDialog(effect->dialog, EffectDialogRunnerOf<Dialog>());
}
