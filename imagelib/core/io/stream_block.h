#pragma once
// What the read and write streams share: where a seek in memory lands, and the block a
// buffered stream reads ahead into or gathers writes in.

/// The position a seek in memory moves to: `offset` from the start (whence 0), from
/// `position` (1) or from `end` (2); any other whence keeps `position`.
long dMemorySeekPosition(long position, long end, long offset, int whence);

/// A buffered stream's block of dStreamBlockSize bytes, freed with std::free. Without
/// memory for one its capacity is 0, and every request goes straight to the file, which
/// is slower but correct.
struct dStreamBlock {
    unsigned char* data;
    int capacity;
};
dStreamBlock dNewStreamBlock();
