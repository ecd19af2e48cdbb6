#pragma once
// Encodes an image handle into memory exactly as it would be written to a file, so the
// byte count shown and the bytes written are the same, and decodes the result for display.

#include <cstdint>
#include <vector>

#include "toolkit/v_image_handle.h"

class vImageProp;

class CComEncodePreview {
  public:
    /// Encodes the handle's image with the property object's format (GIF, JPEG or PNG);
    /// the encoded size in bytes, or 0 on failure (the previous bytes are dropped then).
    int Encode(vImageHandle& handle, const vImageProp& prop);
    /// The bytes of the last successful encoding.
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    /// Decodes the last encoding into `display`; false when there is none or it fails.
    bool Decode(vImageHandle& display) const;

  private:
    std::vector<uint8_t> bytes_;
};
