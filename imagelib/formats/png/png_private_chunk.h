#pragma once
// The list of private PNG chunks that a PNG file carries before its image data. The
// composer keeps every object property of its documents in such chunks.

#include "core/api/quor_api.h"
#include "formats/png/png_chunks.h"

QUOR_API_BEGIN

/// Private chunks in insertion order. The list owns its entries and each entry its data;
/// every add or copy duplicates the bytes, so callers keep their own buffers.
class dPNGPrivateChunk final : public dPNGAncillaryChunk {
  public:
    dPNGPrivateChunk() = default;
    /// Copies every entry; when memory runs out the copy is empty.
    dPNGPrivateChunk(const dPNGPrivateChunk& other);
    dPNGPrivateChunk& operator=(const dPNGPrivateChunk& other);
    ~dPNGPrivateChunk();

    /// Deletes every entry and clears the flag.
    int reset() override;
    /// Appends an entry of length bytes copied from data (none for length 0). False, with
    /// the list unchanged, for a negative length, data missing for a positive length, or
    /// memory running out.
    bool add_pchunk(const char name[4], const void* data, int length);
    bool add_pchunk(const dPNGpChunk* chunk);
    bool add_pchunk(const xpng_pchunk_struct* chunk);
    /// Replaces the entries with copies of other's (null: an empty, invalid list). 0, or
    /// dErrNoMemory leaving the list empty and invalid.
    int set_pchunks(const dPNGPrivateChunk* other);
    /// Deletes every entry, keeping the flag.
    void delete_all();

    /// The entry at position i, or null outside 0 .. count - 1.
    const dPNGpChunk* pchunk(int i) const;
    /// The first entry whose type letters equal name, or null.
    const dPNGpChunk* pchunk(const unsigned char name[4]) const;
    int num_pchunk() const { return count_; }

  private:
    dPNGpChunk** entries_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

QUOR_API_END
