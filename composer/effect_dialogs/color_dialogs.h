#pragma once
// The options dialogs of the colour, tone and colour-temperature effects: Half ND, Remove
// Stain, Bilevel, Posterize, Dusk/Dawn, Sun, Shade/Clouds, Fluorescent Light and
// Incandescent Light.

/// Registers their dialogs by template with the effect host.
void RegisterColorDialogs();
