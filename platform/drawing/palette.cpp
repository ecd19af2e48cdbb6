/*
 * Keeps a list of colours that is replaced as a whole, copied out in ranges and searched for the
 * closest match.
 */
#include "platform/drawing/palette.h"

#include <algorithm>

namespace platform {

bool Palette::CreatePalette(uint16_t version, const PALETTEENTRY* entries, int count) {
    if (version != kPaletteVersion || !entries || count <= 0 || count > kMaxPaletteEntries)
        return false;
    entries_.assign(entries, entries + count);
    return true;
}

int Palette::GetPaletteEntries(int start, int count, PALETTEENTRY* out) const {
    if (!out || start < 0 || count <= 0 || start >= GetEntryCount()) return 0;
    int n = std::min(count, GetEntryCount() - start);
    std::copy_n(entries_.begin() + start, n, out);
    return n;
}

int Palette::GetNearestPaletteIndex(uint32_t colorref) const {
    // Red is in the lowest byte, the reverse of the 0xAARRGGBB pixels.
    int r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
    int best = -1;
    long best_distance = 0;
    for (int i = 0; i < GetEntryCount(); ++i) {
        long dr = entries_[i].peRed - r, dg = entries_[i].peGreen - g, db = entries_[i].peBlue - b;
        long distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the earlier entry on a tie: for red 5, entries with red 0
        // and 10 are both 25 away, and the first wins.
        if (best < 0 || distance < best_distance) best = i, best_distance = distance;
    }
    return best;
}

} // namespace platform
