#pragma once
// The animator's preset palettes: the table its dialogs list them from, and the builders
// of the colour cubes and grey ramps they stand for. The builders resize the colormap they
// are given and write every entry usable, its id its index.

class dColormap;

/// One preset: the type the settings store and the number of its name in the string table.
struct PresetPaletteEntry {
    int type;
    int string_id;
};

/// The nine presets in the order dialogs list them, ended by {0, 0}.
const PresetPaletteEntry* GetPresetPaletteTable();

/// Fills the colormap with preset `type` (1..9): 1 the sixteen standard colours, 2..7 the
/// colour cubes 3³, 4³, 5³, 6³ (web safe), 6 × 7 × 6 and 8 × 8 × 4, 8 and 9 grey ramps of 128
/// and 256. False, the colormap untouched, for another type; false also when the colormap
/// refuses the size or an entry (one with the system-colour flag refuses entry 0).
bool MakePresetPalette(dColormap& colormap, int type);

/// A colour cube with red varying slowest: entry (r × green levels + g) × blue levels + b.
/// Each count at least 2 and their product at most 256, else false.
bool MakeColorCubePalette(dColormap& colormap, int red_levels, int green_levels, int blue_levels);

/// A grey ramp from black to white of 2..256 entries, else false.
bool MakeGrayPalette(dColormap& colormap, int count);
