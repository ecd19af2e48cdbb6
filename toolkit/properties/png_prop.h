#pragma once
// The properties of a PNG file: interlace, text entries and private chunks. The composer
// keeps every property of its document pages in private chunks whose data is the key's
// characters, a NUL byte and the value (4 bytes most significant first for integers, the
// characters without terminator for texts).

#include "toolkit/properties/image_prop.h"

class dPNGtextChunk;
class dPNGPrivateChunk;

class vPngProp : public vImageProp {
  public:
    vPngProp() = default;
    ~vPngProp() override;

    int kind() const override { return vPropPng; }
    /// From a PNG record: interlace (Adam7), copies of its text entries and private chunks.
    bool init_from_info(const dImageInfo* info) override;
    /// From a PNG object: interlace; its text entries when it has a list (else this keeps
    /// its own); its private chunks, or none when it has no list.
    bool copy_from(const vImageProp* other) override;

    /// The text of the first entry whose key equals `key` exactly, or null.
    const char* get_text(const char* key) const;
    /// Appends the entry {key, text}; false when it cannot be added.
    bool set_text(const char* key, const char* text);
    /// Appends a chunk of the 4-letter type whose data is key, NUL and the length bytes of
    /// value; false for a negative length, a missing value or no memory.
    bool add_private_chunk(const char type[4], const char* key, const void* value, int length);
    /// Finds the first chunk of the type whose data starts with key and a NUL, and assigns
    /// the bytes after the NUL to value (an empty value leaves it as it was). False when no
    /// chunk matches.
    bool find_private_chunk(const char type[4], const char* key, vBlob* value) const;

    const dPNGtextChunk* text() const { return text_; }
    const dPNGPrivateChunk* private_chunks() const { return pchunks_; }

    bool interlace = false;

  private:
    bool ensure_text();
    bool ensure_pchunks();

    dPNGtextChunk* text_ = nullptr;
    dPNGPrivateChunk* pchunks_ = nullptr;
};
