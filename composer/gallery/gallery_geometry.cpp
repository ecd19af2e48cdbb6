/*
 * Finds one cell size that holds the image and the largest title, then gives it to all items.
 * Titles are measured before the cell is computed because they set its width and height.
 */
#include "composer/gallery/gallery_geometry.h"

#include <algorithm>

#include <QFontMetrics>
#include <QWidget>

// A 64 x 64 image with an 80 x 15 title in a client 200 high gives width 86 and body 84. The
// margin is (200 - 84) / 4 = 29, so the cell is 113 high, the image sits at (11, 29) and the title
// starts at 98.
ComGalleryCell ComputeGalleryCell(int image_width, int image_height, int title_width,
                                  int title_height, bool show_titles, int client_height) {
    const int width = std::max(image_width, title_width) + 6;
    const int body = show_titles ? image_height + title_height + 5 : image_height + 3;
    int margin = 3;
    if (client_height > body && (client_height - body) / 4 > 3) margin = (client_height - body) / 4;
    ComGalleryCell out;
    out.cell = QRect(0, 0, width, body + margin);
    out.image = QRect((width - image_width) / 2, margin, image_width, image_height);
    if (show_titles) out.title = QRect(0, body + margin - title_height, width, title_height);
    return out;
}

QSize LayoutGalleryItems(const QWidget* window, std::vector<CComGalleryItem>& items,
                         int image_width, int image_height, bool show_titles) {
    if (!window || items.empty()) return {0, 0};
    int title_width = 0;
    int title_height = 0;
    if (show_titles) {
        const QFontMetrics metrics(window->font());
        for (const CComGalleryItem& item : items) {
            const QSize extent =
                metrics.size(Qt::TextSingleLine, QString::fromStdString(item.GetTitle()));
            title_width = std::max(title_width, extent.width());
            title_height = std::max(title_height, extent.height());
        }
    }
    const ComGalleryCell cell =
        ComputeGalleryCell(image_width, image_height, title_width, title_height, show_titles,
                           std::max(0, window->contentsRect().height()));
    // Every item gets the same rectangles and shifts them by its own index.
    for (CComGalleryItem& item : items)
        item.SetCellRects(cell.cell, cell.image, cell.title, title_width, title_height, true);
    return cell.cell.size();
}
