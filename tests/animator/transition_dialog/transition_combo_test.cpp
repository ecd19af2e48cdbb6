/*
 * Checks that the transition combo lists the kind table in order, maps stored codes to rows, and
 * paints its highlight behind the name alone.
 */
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include "animator/transition_dialog/anm_transition_combo.h"
#include "animator/transitions/transition_kinds.h"

TEST(TransitionCombo, ListsEveryKindInTableOrderWithItsMark) {
    CAnmTransitionCombo combo;
    combo.LoadIcons();
    // Returns the code of the row it selects: 258 is found in row 16.
    EXPECT_EQ(combo.FillKindList(258), 258);
    EXPECT_EQ(combo.currentIndex(), 16);
    ASSERT_EQ(combo.count(), int(TransitionKindTable.size()));
    for (int row = 0; row < combo.count(); ++row) {
        EXPECT_EQ(combo.itemText(row).toStdString(), TransitionKindTable[size_t(row)].name);
        // Effect ramps, cross-fades, random motion and rotations carry the effect mark.
        const int code = TransitionKindTable[size_t(row)].code;
        // Rows 0 and 15 stand for the two marks. Equal cache keys mean the very same icon, so no
        // pixels need comparing.
        const bool filter = code >= 257;
        EXPECT_EQ(combo.IconOfRow(row).cacheKey(), combo.IconOfRow(filter ? 15 : 0).cacheKey())
            << row;
    }
    EXPECT_NE(combo.IconOfRow(0).cacheKey(), combo.IconOfRow(15).cacheKey());
    EXPECT_FALSE(combo.IconOfRow(15).isNull());

    QStyleOptionViewItem option;
    option.initFrom(&combo);
    EXPECT_EQ(combo.itemDelegate()->sizeHint(option, combo.model()->index(3, 0)).height(), 16);

    // A stored code outside the table selects the first row.
    CAnmTransitionCombo fresh;
    // 0 is no code in the table, so row 0 is chosen and its code, 17, returned.
    EXPECT_EQ(fresh.FillKindList(0), 17);
    EXPECT_EQ(fresh.currentIndex(), 0);
}

TEST(TransitionCombo, TheHighlightCoversTheNameOnly) {
    CAnmTransitionCombo combo;
    combo.LoadIcons();
    combo.FillKindList(1);
    QStyleOptionViewItem option;
    option.initFrom(&combo);
    option.rect = QRect(0, 0, 300, 16);
    option.state |= QStyle::State_Selected;
    QImage item(300, 16, QImage::Format_RGB32);
    // A colour unlike the expected ones reveals unpainted pixels.
    item.fill(Qt::magenta);
    {
        QPainter painter(&item);
        combo.itemDelegate()->paint(&painter, option, combo.model()->index(14, 0));
    }
    const QColor highlight = option.palette.color(QPalette::Highlight);
    const QColor base = option.palette.color(QPalette::Base);
    // 4 pixels, the 16-pixel mark and 4 more come before the name.
    EXPECT_EQ(item.pixelColor(1, 8), base);
    // 4 + 16 + 4 = 24 is the first column of the name; column 295 lies past its end.
    EXPECT_EQ(item.pixelColor(24, 0), highlight);
    EXPECT_EQ(item.pixelColor(295, 8), base);
}
