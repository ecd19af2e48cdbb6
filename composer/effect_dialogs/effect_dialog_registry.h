#pragma once
// The effect options dialogs by the dialog template the effect table names for each
// effect. Each family of dialogs registers its runners once at start-up; the effect host
// runs an effect's dialog through `RunRegisteredEffectDialog`.

#include <QWidget>

#include <cstdint>
#include <functional>

/// Runs the modal options dialog of an effect over `parent`: 1 for OK, 2 for Cancel, -1
/// when the dialog cannot be made.
using EffectDialogRunner = std::function<int(int32_t effect_id, QWidget* parent)>;

/// Makes `run` the dialog of a template (replacing an earlier one).
void RegisterEffectDialog(int32_t dialog_template, EffectDialogRunner run);
/// The registered dialog's answer, or -1 when no dialog is registered for the template.
int RunRegisteredEffectDialog(int32_t effect_id, int32_t dialog_template, QWidget* parent);
/// Whether a dialog is registered for the template.
bool HasRegisteredEffectDialog(int32_t dialog_template);
