#pragma once
// The Effect Palette's numbers: the thumbnail sizes it offers, how stored settings map onto
// them, the size of an effect button and where the buttons of a page sit in the view.

#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>

/// One choice of the thumbnail size combo.
struct ThumbnailSizeChoice {
    int32_t string_id;
    const char* text;
    int32_t size;
};

/// "32 x 32" .. "128 x 128", in the combo's order; the stored "sizeID" is an index here.
const std::array<ThumbnailSizeChoice, 6>& ThumbnailSizeTable();
/// The combo index of a stored "sizeID": the value itself within 0..5, else 1 (48 x 48).
int ThumbnailSizeIndex(uint32_t stored);
/// The page of a stored "page": the value itself within 0..3, else the first page.
int StoredEffectPage(uint32_t stored);

/// An effect button: as wide as the wider of the widest name and the thumbnail plus 10,
/// as tall as the thumbnail and the tallest name plus 15.
QSize EffectButtonSize(int widest_name, int tallest_name, int thumbnail);

/// The grid of one page: the columns that fit the view's width (at least one), each cell
/// the button plus a 1-pixel gap, and the scrolled area that holds `count` buttons.
struct EffectGrid {
    int columns = 1;
    int rows = 0;
    QSize button;
    /// The button at position `index` of the page, before scrolling.
    QRect Cell(int index) const;
    /// The whole area of the page's buttons.
    QSize Extent() const;
};
EffectGrid EffectGridFor(int view_width, QSize button, int count);
