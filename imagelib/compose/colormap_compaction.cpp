/*
 * Finds which palette indices the pixels of an image use and squeezes the unused entries out of
 * its colormap. A pixel keeps its alpha in the high byte and its index in the low byte. Finding
 * unused entries and compacting both start from a histogram of the indices and look only at
 * entries the colormap really has. Compacting then builds a renumbering table, installs the
 * smaller colormap and rewrites the pixels, in that order.
 */
#include "compose/colormap_compaction.h"

#include <algorithm>
#include <cstring>

#include "core/pixels/color_space.h"

namespace {

// Entries of the image's colormap that an index may name: 256 without a colormap, never
// more than 256 and never less than 0.
int indexable(const dPseudoImage& image) {
    const dColormap* map = image.colormap();
    return map ? std::clamp(map->size(), 0, 256) : 256;
}

} // namespace

int dGetUnusedColorIndices(int indices[256], const dPseudoImage* image) {
    if (!image) return dErrNoSource;
    image->reset_error();
    if (!indices) return image->set_error(dErrInvalidArg);
    int hist[256];
    if (int rc = dCreateHistogram(hist, image)) return image->set_error(rc);
    std::memset(indices, 0, 256 * sizeof(int));
    int count = 0;
    for (int i = 0, n = indexable(*image); i < n; ++i)
        if (!hist[i]) indices[count++] = i;
    return count;
}

int dGetTransparentColorIndices(int indices[256], const dPseudoImage* image, int only_transparent) {
    if (!image) return dErrNoSource;
    image->reset_error();
    if (!indices) return image->set_error(dErrInvalidArg);
    std::memset(indices, 0, 256 * sizeof(int));
    // An index can be counted in both tables, once for its pixels of alpha 0 and once for the
    // others.
    int clear[256] = {}, shown[256] = {};
    for (int32_t y = 0; y < image->height(); ++y) {
        const uint16_t* row = image->pixels(y);
        for (int32_t x = 0; x < image->width(); ++x) {
            const uint16_t p = row[x];
            ++((p >> 8) == 0 ? clear : shown)[p & 0xFF];
        }
    }
    int count = 0;
    // The colormap's size is not consulted. Index 7 used at alpha 0 and at alpha 255 is listed,
    // unless only_transparent is set.
    for (int i = 0; i < 256; ++i)
        if (clear[i] && !(only_transparent && shown[i])) indices[count++] = i;
    return count;
}

int dCompactColormapImage(dPseudoImage* image) {
    if (!image) return dErrNoSource;
    image->reset_error();
    const dColormap* old = image->colormap();
    if (old && old->wsc()) return image->set_error(dErrNoSource);
    int hist[256];
    if (int rc = dCreateHistogram(hist, image)) return image->set_error(rc);
    const int n = indexable(*image);

    int renumber[256];
    int kept = 0, stray = 0;
    for (int i = 0; i < 256; ++i) {
        // With four entries of which 0, 2 and 3 are used, renumber becomes 0, -1, 1, 2 and kept
        // ends at 3.
        renumber[i] = i < n && hist[i] ? kept++ : -1;
        if (i >= n) stray += hist[i];
    }
    if (kept == n) return dOk;

    // Pixels past the old colormap had no colour: rather than an index past the new one,
    // they share one black entry at its end.
    const int stray_index = kept;
    // Here kept is below n, so even with the black entry the size stays within 256 and stray_index
    // fits the low byte.
    dColormap map(kept + (stray ? 1 : 0));
    if (int rc = map.error()) return image->set_error(rc);
    for (int i = 0; i < n; ++i) {
        if (renumber[i] < 0) continue;
        const int r = old ? (*old)[i].r : i, g = old ? (*old)[i].g : i, b = old ? (*old)[i].b : i;
        map.set_color(renumber[i], r, g, b, 255);
    }
    if (stray) map.set_color(stray_index, 0, 0, 0, 255);
    // The pixels are renumbered only after this succeeds, because new indices would name wrong
    // colours in the old colormap.
    if (int rc = image->set_colormap(map)) return image->set_error(rc);

    for (int32_t y = 0; y < image->height(); ++y) {
        uint16_t* row = image->pixels(y);
        for (int32_t x = 0; x < image->width(); ++x) {
            // A used index below n has a number, so -1 here means a stray pixel. The alpha byte is
            // carried over.
            const int to = renumber[row[x] & 0xFF];
            row[x] = uint16_t((row[x] & 0xFF00) | (to < 0 ? stray_index : to));
        }
    }
    return dOk;
}
