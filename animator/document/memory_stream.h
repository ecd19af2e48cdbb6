#pragma once
// Streams of the image library written into anonymous memory files: no file name is made,
// so nothing in a shared temporary folder can be raced or left behind.

#include <cstdint>
#include <vector>

class dGifImage;
class dImage;

/// The bytes `dImage::write` produces for the image; 0 or less when it cannot be written.
int NativeStreamSize(const dImage& image);

/// Writes the whole GIF into `bytes`; the byte count, or 0 or less on failure.
int WriteGifToMemory(const dGifImage& gif, std::vector<uint8_t>& bytes);
