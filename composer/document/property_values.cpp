/*
 * Converts values between private PNG chunks and C++ types. The read functions fetch a key's blob
 * from the properties and hand it to a decoder, while the write functions build the bytes and add
 * them under the same chunk type. A missing key gives no value, which callers can tell apart from
 * an empty text.
 */
#include "composer/document/property_values.h"

#include <climits>

#include "toolkit/properties/image_prop.h"
#include "toolkit/properties/png_prop.h"

// Bytes 00 00 01 2C give 300, and bytes after the fourth are ignored. Each shifted byte is widened
// to unsigned first, because shifting a promoted int by 24 could reach the sign bit.
std::optional<int32_t> BlobToInt32(const vBlob& value) {
    if (value.size() < 4 || !value.data()) return std::nullopt;
    const uint8_t* b = value.data();
    return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
}

std::string BlobToString(const vBlob& value) {
    if (value.size() <= 0 || !value.data()) return {};
    // The explicit length keeps NUL bytes inside the text.
    return std::string(reinterpret_cast<const char*>(value.data()), size_t(value.size()));
}

// Each lookup takes a fresh blob: finding a key with an empty value leaves the blob as it
// was, so a reused blob would hand back the previous key's value.
std::optional<int32_t> ReadPropertyInt32(const vPngProp& properties, const char* key) {
    vBlob value;
    if (!properties.find_private_chunk(kDocumentChunkType, key, &value)) return std::nullopt;
    return BlobToInt32(value);
}

std::optional<std::string> ReadPropertyString(const vPngProp& properties, const char* key) {
    vBlob value;
    if (!properties.find_private_chunk(kDocumentChunkType, key, &value)) return std::nullopt;
    return BlobToString(value);
}

bool WritePropertyInt32(vPngProp& properties, const char* key, int32_t value) {
    const uint32_t v = uint32_t(value);
    const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    return properties.add_private_chunk(kDocumentChunkType, key, bytes, 4);
}

bool WritePropertyString(vPngProp& properties, const char* key, std::string_view text) {
    // The chunk call takes an int length, so a longer text is refused before the cast could change
    // its size.
    if (text.size() > size_t(INT_MAX)) return false;
    return properties.add_private_chunk(kDocumentChunkType, key, text.data(), int(text.size()));
}
