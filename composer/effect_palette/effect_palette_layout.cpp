/*
 * Does the palette's size and position arithmetic on plain numbers, without touching a widget, and
 * replaces stored settings that are out of range by defaults.
 */
#include "composer/effect_palette/effect_palette_layout.h"

#include <algorithm>

const std::array<ThumbnailSizeChoice, 6>& ThumbnailSizeTable() {
    static const std::array<ThumbnailSizeChoice, 6> table = {{{9152, "32 x 32", 32},
                                                              {9153, "48 x 48", 48},
                                                              {9154, "64 x 64", 64},
                                                              {9155, "80 x 80", 80},
                                                              {9156, "96 x 96", 96},
                                                              {9157, "128 x 128", 128}}};
    return table;
}

int ThumbnailSizeIndex(uint32_t stored) {
    return stored < ThumbnailSizeTable().size() ? int(stored) : 1;
}

int StoredEffectPage(uint32_t stored) {
    // A page that the tabs do not have would leave the view empty with no tab to show it.
    return stored < 4 ? int(stored) : 0;
}

// An 80-pixel name, 16 pixels tall, with a 48-pixel thumbnail gives a button of 90 by 79.
QSize EffectButtonSize(int widest_name, int tallest_name, int thumbnail) {
    return QSize(std::max(widest_name, thumbnail) + 10, thumbnail + tallest_name + 15);
}

// With 90 by 79 buttons in 4 columns, index 5 is column 1 of row 1, at (92, 81).
QRect EffectGrid::Cell(int index) const {
    const int column = index % columns;
    const int row = index / columns;
    return QRect(column * (button.width() + 1) + 1, row * (button.height() + 1) + 1, button.width(),
                 button.height());
}

QSize EffectGrid::Extent() const {
    return QSize(columns * (button.width() + 1) + 1, rows * (button.height() + 1) + 1);
}

// A view 400 wide fits 4 buttons of width 90, since 400 / 91 is 4; 10 buttons then take (10 + 3) /
// 4 = 3 rows. A count of 0 or less gives no rows.
EffectGrid EffectGridFor(int view_width, QSize button, int count) {
    EffectGrid grid;
    grid.button = button;
    grid.columns = std::max(1, view_width / (button.width() + 1));
    grid.rows = (std::max(count, 0) + grid.columns - 1) / grid.columns;
    return grid;
}
