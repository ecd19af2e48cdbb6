#pragma once
// A picture file handed over in memory (a copy from another program) read as a true-colour
// image.

#include <cstdint>
#include <span>

class dDirectImage;

/// The picture file `bytes` as a true-colour image read by the loader; null when it does not
/// read.
dDirectImage* ReadPictureBytes(std::span<const uint8_t> bytes);
