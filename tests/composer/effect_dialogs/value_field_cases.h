#pragma once
// A table row for the options dialogs' integer parameters: how to open the dialog, which
// field edits the parameter, how to read the parameter back, and its range and start (from
// the effect table).

#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "composer/dialogs/range_spin_box.h"
#include "composer/effect_dialogs/com_effect_options_dlg.h"
#include "composer/effect_dialogs/effect_value_field.h"
#include "composer/effects/effect_table.h"

struct ValueFieldCase {
    std::string name;
    std::function<std::unique_ptr<CComEffectOptionsDlg>()> open;
    std::function<EffectValueField*(CComEffectOptionsDlg&)> field;
    std::function<int(CComEffectOptionsDlg&)> parameter;
    int low;
    int high;
    int start;
    bool has_slider = true;
};

/// A case for field `Get` of dialog `Dialog` over `member` of its current record, number
/// `param` of its effect's row.
template <class Dialog, class Getter, class Member>
ValueFieldCase FieldCase(std::string name, Getter get, Member member, int param) {
    const EffectParam& number =
        FindEffectInfoOf(&Dialog::EffectClass::runtimeClass)->params[size_t(param)];
    return {std::move(name),
            [] { return std::unique_ptr<CComEffectOptionsDlg>(new Dialog); },
            [get](CComEffectOptionsDlg& dialog) { return (static_cast<Dialog&>(dialog).*get)(); },
            [member](CComEffectOptionsDlg& dialog) {
                return int(static_cast<Dialog&>(dialog).GetCurrent().*member);
            },
            number.low,
            number.high,
            number.start,
            number.ticks > 0};
}

/// Opens the case's dialog and checks the field against its range: it starts at the
/// factory's value, the slider stops at the range's ends, a typed value inside the range
/// moves the slider, one outside changes nothing, and Preview refuses it with the range
/// message and runs nothing. `messages` collects what the user is told.
inline void CheckValueField(const ValueFieldCase& c, std::vector<std::string>& told,
                            const int& actions) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CComEffectOptionsDlg> dialog = c.open();
    EffectValueField* field = c.field(*dialog);
    EXPECT_EQ(field->GetField()->value(), c.start);
    EXPECT_EQ(c.parameter(*dialog), c.start);
    QSlider* slider = field->GetSlider();
    EXPECT_EQ(slider != nullptr, c.has_slider);
    if (slider) {
        EXPECT_EQ(slider->minimum(), c.low);
        EXPECT_EQ(slider->maximum(), c.high);
        EXPECT_EQ(slider->value(), c.start);
        slider->setValue(c.low - 1); // held to the range by the slider itself
        EXPECT_EQ(c.parameter(*dialog), c.low);
        EXPECT_EQ(field->GetField()->value(), c.low);
    }
    field->GetField()->setValue(c.high);
    EXPECT_EQ(c.parameter(*dialog), c.high);
    if (slider) {
        EXPECT_EQ(slider->value(), c.high);
    }
    field->GetField()->setValue(c.low - 1);
    EXPECT_EQ(c.parameter(*dialog), c.high);
    if (slider) {
        EXPECT_EQ(slider->value(), c.high);
    }

    told.clear();
    const int before = actions;
    dialog->GetPreviewButton()->click();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(std::to_string(c.low)), std::string::npos) << told[0];
    EXPECT_EQ(actions, before);
    field->GetField()->setValue(c.low);
    EXPECT_EQ(c.parameter(*dialog), c.low);
    dialog->GetPreviewButton()->click();
    EXPECT_EQ(actions, before + 1);
    dialog->reject();
}
