#pragma once
// Logical palettes (CPalette) as plain colour tables. Our display is true colour, so a
// palette changes no hardware: selecting and realising it only decides which colours the
// dithered drawing paths may use.

#include <cstdint>
#include <vector>

#include "core/model/dib_types.h"

namespace platform {

/// The only logical-palette version there is.
inline constexpr uint16_t kPaletteVersion = 0x300;
/// A logical palette holds at most this many entries.
inline constexpr int kMaxPaletteEntries = 1024;

class Palette {
  public:
    /// Makes the palette from `count` entries of a logical palette of `version`; false for
    /// a version other than 0x300, no entries or more than kMaxPaletteEntries. Replaces
    /// what the palette held before only on success.
    bool CreatePalette(uint16_t version, const PALETTEENTRY* entries, int count);
    /// Forgets the entries.
    void DeleteObject() { entries_.clear(); }

    bool empty() const { return entries_.empty(); }
    int GetEntryCount() const { return int(entries_.size()); }
    /// Copies up to `count` entries from `start`; the number copied.
    int GetPaletteEntries(int start, int count, PALETTEENTRY* out) const;
    /// The entry nearest (squared distance) to the colour 0x00BBGGRR; the first of equal
    /// ones; -1 when the palette is empty.
    int GetNearestPaletteIndex(uint32_t colorref) const;

  private:
    std::vector<PALETTEENTRY> entries_;
};

} // namespace platform
