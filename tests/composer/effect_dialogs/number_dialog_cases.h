#pragma once
// A table row for an effect dialog with numbers, and the check that runs each row: the
// dialog's identity, every number's range and starting position as the effect table gives
// them, and how a slider and a typed value reach the parameter.

#include <QSlider>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "composer/dialogs/range_spin_box.h"
#include "composer/effect_dialogs/effect_number_rows.h"
#include "composer/effect_dialogs/number_effect_dlg.h"
#include "composer/effects/effect_table.h"

/// How one number's position maps to its parameter: (position + offset) × factor.
struct NumberSpec {
    double factor = 1.0;
    int offset = 0;
};

/// A dialog under test, seen through what every numbers dialog offers.
struct OpenDialog {
    std::unique_ptr<CComEffectOptionsDlg> dialog;
    EffectNumberRows* numbers = nullptr;
    /// The current record's numbers, in the order of the rows.
    std::function<std::vector<double>()> parameters;
};

struct NumberDialogCase {
    const char* name;
    std::function<OpenDialog(std::vector<std::string>& messages)> open;
    int32_t effect_id;
    const char* caption;
    std::vector<NumberSpec> numbers;
};

/// The numbers of a record, in row order.
template <class... T> std::vector<double> V(T... values) {
    return {double(values)...};
}

inline void PrintTo(const NumberDialogCase& c, std::ostream* out) {
    *out << c.name;
}

inline std::string CaseName(const testing::TestParamInfo<NumberDialogCase>& info) {
    return info.param.name;
}

/// Opens a dialog of class `Dialog`, its messages going to `messages`; `read` lists the
/// numbers of its current record.
template <class Dialog, class Read>
OpenDialog OpenNumbersDialog(std::vector<std::string>& messages, Read read) {
    auto* dialog = new Dialog;
    dialog->SetMessageSink(
        [&messages](const QString& text) { messages.push_back(text.toStdString()); });
    OpenDialog open;
    open.numbers = &dialog->GetNumbers();
    open.parameters = [dialog, read] { return read(dialog->GetCurrent()); };
    open.dialog.reset(dialog);
    return open;
}

/// The `open` member of a table row for a dialog of class `Dialog`.
template <class Dialog, class Read> auto NumbersDialogOpener(Read read) {
    return [read](std::vector<std::string>& messages) {
        return OpenNumbersDialog<Dialog>(messages, read);
    };
}

/// Checks one table row against an open dialog.
inline void CheckNumberDialog(const NumberDialogCase& c, OpenDialog& open,
                              const std::vector<std::string>& messages) {
    const EffectInfo* info = FindEffectInfo(c.effect_id);
    ASSERT_TRUE(info);
    EXPECT_EQ(open.dialog->windowTitle().toStdString(), c.caption);
    EXPECT_EQ(open.dialog->GetEffectId(), c.effect_id);
    EXPECT_EQ(open.dialog->GetTemplateId(), uint32_t(info->dialog));
    ASSERT_EQ(open.numbers->Count(), int(c.numbers.size()));
    ASSERT_EQ(info->params.size(), c.numbers.size());
    for (int i = 0; i < open.numbers->Count(); ++i) {
        SCOPED_TRACE(i);
        const EffectParam& n = info->params[size_t(i)];
        const NumberSpec& map = c.numbers[size_t(i)];
        auto mapped = [&map](int position) { return (position + map.offset) * map.factor; };
        RangeSpinBox* field = open.numbers->Field(i);
        QSlider* slider = open.numbers->Slider(i);
        EXPECT_EQ(field->Low(), n.low);
        EXPECT_EQ(field->High(), n.high);
        EXPECT_EQ(field->value(), n.start);
        ASSERT_EQ(slider != nullptr, n.ticks > 0);
        if (slider) {
            EXPECT_EQ(slider->minimum(), n.low);
            EXPECT_EQ(slider->maximum(), n.high);
            EXPECT_EQ(slider->tickInterval(), n.ticks);
            EXPECT_EQ(slider->value(), n.start);
            // The slider's ends reach the parameter and show in the field.
            for (int position : {n.low, n.high}) {
                slider->setValue(position);
                EXPECT_NEAR(open.parameters()[size_t(i)], mapped(position), 1e-6);
                EXPECT_EQ(field->value(), position);
            }
        } else {
            // The arrows stop at the ends of the range.
            field->setValue(n.high);
            field->stepBy(1);
            EXPECT_EQ(field->value(), n.high);
            field->setValue(n.low);
            field->stepBy(-1);
            EXPECT_EQ(field->value(), n.low);
        }
        // A typed value inside the range moves the slider; one outside is refused.
        const int inside = n.low + (n.high - n.low) / 2;
        field->setValue(inside);
        EXPECT_NEAR(open.parameters()[size_t(i)], mapped(inside), 1e-6);
        if (slider) {
            EXPECT_EQ(slider->value(), inside);
        }
        const size_t told = messages.size();
        for (int outside : {n.low - 1, n.high + 1}) {
            field->setValue(outside);
            EXPECT_NEAR(open.parameters()[size_t(i)], mapped(inside), 1e-6);
            if (slider) {
                EXPECT_EQ(slider->value(), inside);
            }
        }
        EXPECT_EQ(messages.size(), told + 2);
        // The low end is a number like any other, also where it is 0.
        field->setValue(n.low);
        EXPECT_NEAR(open.parameters()[size_t(i)], mapped(n.low), 1e-6);
        if (slider) {
            EXPECT_EQ(slider->value(), n.low);
        }
        EXPECT_EQ(messages.size(), told + 2);
    }
}
