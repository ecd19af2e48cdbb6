/*
 * Checks that the registry runs a template's dialog function with the effect id and returns its
 * result, and that a template without one is reported as absent and gives -1.
 */
#include <gtest/gtest.h>

#include "composer/effect_dialogs/effect_dialog_registry.h"

namespace {

TEST(EffectDialogRegistry, RunsTheDialogOfATemplateAndAnswersMinusOneWithoutOne) {
    int32_t seen = 0;
    RegisterEffectDialog(9001, [&seen](int32_t effect_id, QWidget*) {
        seen = effect_id;
        return 1;
    });
    EXPECT_TRUE(HasRegisteredEffectDialog(9001));
    EXPECT_EQ(RunRegisteredEffectDialog(7, 9001, nullptr), 1);
    EXPECT_EQ(seen, 7);
    EXPECT_FALSE(HasRegisteredEffectDialog(9002));
    EXPECT_EQ(RunRegisteredEffectDialog(7, 9002, nullptr), -1);
}

} // namespace
