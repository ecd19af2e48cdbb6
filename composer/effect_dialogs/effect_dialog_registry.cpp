/*
 * Maps dialog templates to their runners. The map is a function-local static, built on first use,
 * so a runner can be registered even during static initialisation. An empty runner counts as not
 * registered in both lookups.
 */
#include "composer/effect_dialogs/effect_dialog_registry.h"

#include <unordered_map>

namespace {

std::unordered_map<int32_t, EffectDialogRunner>& registry() {
    static std::unordered_map<int32_t, EffectDialogRunner> runners;
    return runners;
}

} // namespace

void RegisterEffectDialog(int32_t dialog_template, EffectDialogRunner run) {
    registry()[dialog_template] = std::move(run);
}

int RunRegisteredEffectDialog(int32_t effect_id, int32_t dialog_template, QWidget* parent) {
    const auto found = registry().find(dialog_template);
    // Calling an empty std::function would throw.
    if (found == registry().end() || !found->second) return -1;
    return found->second(effect_id, parent);
}

bool HasRegisteredEffectDialog(int32_t dialog_template) {
    const auto found = registry().find(dialog_template);
    return found != registry().end() && found->second;
}
