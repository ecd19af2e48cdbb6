#include <gtest/gtest.h>

#include "composer/effect_dialogs/color_dialogs.h"
#include "composer/effect_dialogs/com_direction_dlgs.h"
#include "composer/effect_dialogs/com_distortion_dlgs.h"
#include "composer/effect_dialogs/com_filter_dlgs.h"
#include "composer/effect_dialogs/effect_dialog_registry.h"
#include "composer/effect_dialogs/texture_dialogs.h"
#include "composer/effects/effect_table.h"

namespace {

// Every effect with options opens a dialog once the program has registered the families:
// an effect left without one would answer Options with nothing.
TEST(EveryEffectDialog, EachEffectWithOptionsHasItsDialogRegistered) {
    RegisterFilterDialogs();
    RegisterDistortionDialogs();
    RegisterDirectionDialogs();
    RegisterColorDialogs();
    RegisterTextureDialogs();
    for (int32_t id = 1; id <= 41; ++id) {
        const EffectInfo* info = FindEffectInfo(id);
        ASSERT_NE(info, nullptr) << id;
        // Cross's dialog is the frame's modeless tool pane, not a registered modal one.
        if (info->dialog == 0 || id == 21) continue;
        EXPECT_TRUE(HasRegisteredEffectDialog(info->dialog))
            << "effect " << id << " template " << info->dialog;
    }
}

} // namespace
