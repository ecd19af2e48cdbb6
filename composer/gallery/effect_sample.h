#pragma once
// The sample picture of the Effect Palette: "effect.bmp" in the gallery folder, on which the
// palette shows what each effect does.

class dDirectImage;

/// The decoded "effect.bmp" of the gallery folder as a new image that the caller owns
/// (destroyed through the image library); null when the file is missing or unreadable.
dDirectImage* LoadEffectSampleImage();
