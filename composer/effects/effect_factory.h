#pragma once
// The effect factory: a new effect object for an effect id, made by the effect's row of the
// effect table with the class's defaults. The colour defaults come from the Color Palette bar
// through a colour source that the bar installs; until it does, the foreground is black and the
// background white.

#include <cstdint>
#include <functional>

class kroEffect;

/// Gives the current foreground and background colours (COLORREF 0x00BBGGRR).
using PaletteColorSource = std::function<void(uint32_t& foreground, uint32_t& background)>;

/// Installs the colour source; an empty one restores black on white.
void SetPaletteColorSource(PaletteColorSource source);
/// The colours an effect made now would take.
void GetPaletteColors(uint32_t& foreground, uint32_t& background);

/// A new effect object for an id of 1..41 with its defaults, owned by the caller (deleted
/// through its virtual destructor); null for any other id or when memory runs out. Border,
/// Cross and Half ND take the foreground colour, Tile the background, Bilevel and Half
/// Tone both (first colour foreground, second background).
kroEffect* CreateEffect(int32_t id);
