#pragma once
// The options dialogs of the texture, pattern and border effects: Border, Tile, Mosaic,
// Noise and Half Tone.

/// Registers their dialogs by template with the effect host.
void RegisterTextureDialogs();
