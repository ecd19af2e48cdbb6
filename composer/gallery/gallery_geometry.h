#pragma once
// The grid cell every gallery item is drawn in: a square image with the title below it,
// and the layout that measures the titles once and lays every item into that cell.

#include <vector>

#include <QRect>
#include <QSize>

#include "composer/gallery/gallery_item.h"

class QWidget;

/// One cell and the image and title rectangles inside it (the title empty without titles).
struct ComGalleryCell {
    QRect cell;
    QRect image;
    QRect title;
};

/// The cell of an image of image_width x image_height with a title of the given extent
/// below it. The top margin is a quarter of what a taller client leaves, at least 3.
ComGalleryCell ComputeGalleryCell(int image_width, int image_height, int title_width,
                                  int title_height, bool show_titles, int client_height);

/// Measures every title in the window's font (with titles), computes the cell for the
/// window's client height and lays every item into it, keeping the title extent in the
/// items. Returns the cell size; {0, 0} and no change without a window or items.
QSize LayoutGalleryItems(const QWidget* window, std::vector<CComGalleryItem>& items,
                         int image_width, int image_height, bool show_titles);
