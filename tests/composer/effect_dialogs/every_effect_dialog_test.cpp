#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include "composer/dialogs/range_spin_box.h"
#include "composer/effect_dialogs/color_dialogs.h"
#include "composer/effect_dialogs/com_direction_dlgs.h"
#include "composer/effect_dialogs/com_distortion_dlgs.h"
#include "composer/effect_dialogs/com_effect_options_dlg.h"
#include "composer/effect_dialogs/com_filter_dlgs.h"
#include "composer/effect_dialogs/dialog_fixture.h"
#include "composer/effect_dialogs/effect_dialog_registry.h"
#include "composer/effect_dialogs/texture_dialogs.h"
#include "composer/effects/effect_table.h"

namespace {

void RegisterEveryFamily() {
    RegisterFilterDialogs();
    RegisterDistortionDialogs();
    RegisterDirectionDialogs();
    RegisterColorDialogs();
    RegisterTextureDialogs();
}

// Every effect with options opens a dialog once the program has registered the families:
// an effect left without one would answer Options with nothing.
TEST(EveryEffectDialog, EachEffectWithOptionsHasItsDialogRegistered) {
    RegisterEveryFamily();
    for (int32_t id = 1; id <= 41; ++id) {
        const EffectInfo* info = FindEffectInfo(id);
        ASSERT_NE(info, nullptr) << id;
        // Cross's dialog is the frame's modeless tool pane, not a registered modal one.
        if (info->dialog == 0 || id == kEffectIdCross) continue;
        EXPECT_TRUE(HasRegisteredEffectDialog(info->dialog))
            << "effect " << id << " template " << info->dialog;
    }
}

class EveryEffectDialogNumbers : public EffectDialogTest {
  protected:
    void SetUp() override {
        EffectDialogTest::SetUp();
        // Large enough that no default border is cut down to fit the picture.
        CComImage* large = doc.NewImageObject(80, 80, 0, 0, false);
        ASSERT_TRUE(large);
        doc.SelectObject(large);
        doc.GetUndoManager().Clear();
        RegisterEveryFamily();
    }

    /// The label of `param` in the dialog: one whose mnemonic leads to the field, or to the
    /// slider beside it.
    static void CheckLabel(const QDialog& dialog, const EffectParam& param, RangeSpinBox* field) {
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text() != EffectParamLabel(param)) continue;
            if (label->buddy() == field) return;
            if (const auto* slider = qobject_cast<const QSlider*>(label->buddy())) {
                EXPECT_EQ(slider->minimum(), param.low);
                EXPECT_EQ(slider->maximum(), param.high);
                EXPECT_EQ(slider->tickInterval(), param.ticks);
                return;
            }
        }
        ADD_FAILURE() << "no label " << param.label << " for the field";
    }

    /// The open dialog's numbers against the table; then each number's ends, one at a
    /// time, run on the picture through Preview.
    void CheckNumbers(const EffectInfo& info) {
        auto* dialog = dynamic_cast<CComEffectOptionsDlg*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog opened";
            return;
        }
        messages.clear();
        EXPECT_EQ(dialog->GetEffectId(), info.id);
        EXPECT_EQ(dialog->GetTemplateId(), uint32_t(info.dialog));
        for (int i = 0; i < int(info.params.size()); ++i) {
            SCOPED_TRACE(i);
            const EffectParam& param = info.params[size_t(i)];
            RangeSpinBox* field = dialog->GetParamField(i);
            if (!field) {
                ADD_FAILURE() << "no field";
                continue;
            }
            EXPECT_EQ(field->Low(), param.low);
            EXPECT_EQ(field->High(), param.high);
            EXPECT_EQ(field->value(), param.start);
            CheckLabel(*dialog, param, field);
            for (int end : {param.high, param.low}) {
                const int runs = view.actions;
                field->setValue(end);
                dialog->GetPreviewButton()->click();
                EXPECT_EQ(view.actions, runs + 1) << "at " << end;
            }
            // The next number's ends are tried with this one back at its default.
            field->setValue(param.start);
        }
        EXPECT_EQ(messages, std::vector<std::string>{});
        dialog->reject();
    }
};

// Each number of each dialog opens at the effect's default with the range the effect
// table gives, and the effect runs at both ends of every range.
TEST_F(EveryEffectDialogNumbers, ShowTheTablesRangesAndTheEffectsTakeBothEnds) {
    for (const EffectInfo& info : EffectInfos()) {
        if (info.params.empty()) continue;
        SCOPED_TRACE(info.name);
        QTimer::singleShot(0, [this, &info] { CheckNumbers(info); });
        EXPECT_EQ(RunRegisteredEffectDialog(info.id, info.dialog, nullptr), 2);
    }
}

} // namespace
