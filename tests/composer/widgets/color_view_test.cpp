#include "composer/widgets/com_color_view.h"

#include <gtest/gtest.h>

#include <QTest>

#include "composer/res/com_messages.h"
#include "platform/messages/message_bus.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

namespace {

constexpr const char* kSection = "Color Palette";

/// The owner of a view: records the colours it is told.
struct Owner : platform::MessageTarget {
    std::vector<std::pair<COLORREF, int>> colours;
    Owner() {
        on_message(WM_COM_SETCOLOR, [this](platform::WPARAM c, platform::LPARAM background) {
            colours.emplace_back(COLORREF(c), int(background));
            return 0;
        });
    }
};

int user_cell(int k) {
    return CComColorView::kWebColors + k;
}

} // namespace

TEST(ColorView, BuildsTheWebColoursAndTenFreeUserCells) {
    SettingsSandbox sandbox;
    Owner owner;
    CComColorView view(&owner, kSection);
    const auto& cells = view.Cells();
    ASSERT_EQ(cells.size(), 226u);
    EXPECT_EQ(cells.front().color, RGB(255, 255, 255));
    EXPECT_EQ(cells[215].color, RGB(0, 0, 0));
    EXPECT_EQ(cells[215].rect, QRect(3 + 14 * 35, 3 + 14 * 5, 14, 14));
    // User cell 0 is the rightmost of the user row, cell 9 the leftmost.
    EXPECT_EQ(cells[size_t(user_cell(0))].rect.left(), 3 + 14 * 9);
    EXPECT_EQ(cells[size_t(user_cell(9))].rect.left(), 3);
    for (int k = 0; k < 10; ++k)
        EXPECT_FALSE(cells[size_t(user_cell(k))].HasColor());
    // A free user cell cannot be clicked.
    EXPECT_EQ(view.CellAt(cells[size_t(user_cell(4))].rect.center()), -1);
}

TEST(ColorView, UserColoursFillLeftToRightThenReplaceTheRightmostAndPersist) {
    SettingsSandbox sandbox;
    Owner owner;
    {
        CComColorView view(&owner, kSection);
        for (int i = 1; i <= 11; ++i)
            view.AddUserColor(RGB(i, 0, 0));
        // The first ten from user cell 9 (leftmost) to 0; the eleventh replaced cell 0.
        EXPECT_EQ(view.Cells()[size_t(user_cell(9))].color, RGB(1, 0, 0));
        EXPECT_EQ(view.Cells()[size_t(user_cell(1))].color, RGB(9, 0, 0));
        EXPECT_EQ(view.Cells()[size_t(user_cell(0))].color, RGB(11, 0, 0));
        EXPECT_EQ(view.GetSelectedIndex(), user_cell(0));
        // Deleting the selected colour leaves nothing selected.
        view.DeleteUserColor(0);
        COLORREF selected;
        EXPECT_FALSE(view.GetSelectedColor(selected));
        view.DeleteUserColor(42); // not a user cell: ignored
    }
    EXPECT_EQ(ReadAppRegistryDword(kSection, "Color9", 0, false), RGB(1, 0, 0));
    const auto names = EnumAppRegistryValues(kSection);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Color0"), 0);
    CComColorView again(&owner, kSection);
    EXPECT_TRUE(again.Cells()[size_t(user_cell(5))].in_use);
    EXPECT_FALSE(again.Cells()[size_t(user_cell(0))].in_use);
}

TEST(ColorView, ClicksAndKeysTellTheOwner) {
    SettingsSandbox sandbox;
    Owner owner;
    CComColorView view(&owner, kSection);
    view.resize(view.sizeHint());
    view.show();
    const QRect red = view.Cells()[35].rect; // (255, 0, 0), the last column of the top row
    QTest::mouseClick(&view, Qt::LeftButton, Qt::AltModifier, red.center());
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, view.Cells()[0].rect.center());
    using Told = std::pair<COLORREF, int>;
    EXPECT_EQ(owner.colours, (std::vector<Told>{{RGB(255, 0, 0), 1}, {RGB(255, 255, 255), 0}}));

    // Down from the last grid row reaches the user cell below only in columns 0-9, and only
    // when that cell holds a colour (column 3 is user cell 6, filled by the fourth colour).
    const int column3 = 5 * 36 + 3;
    const auto down_from = [&](int from) {
        view.SelectColor(view.Cells()[size_t(from)].color);
        QTest::keyClick(&view, Qt::Key_Down);
        return view.GetSelectedIndex();
    };
    EXPECT_EQ(down_from(column3), column3);
    for (int i = 0; i < 4; ++i)
        view.AddUserColor(RGB(1, 2, 3 + i));
    EXPECT_EQ(down_from(column3), user_cell(6));
    EXPECT_EQ(down_from(5 * 36 + 12), 5 * 36 + 12);
    EXPECT_EQ(owner.colours.back(), (Told{RGB(1, 2, 6), 0}));
}
