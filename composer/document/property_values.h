#pragma once
// The values of the document's private PNG chunks ("glDA": key, NUL, value). Integers,
// packed colours included, are 4 bytes most significant first; texts are their characters
// without terminator. The two decoders are the only way values are read back: a value
// shorter than the type it is read as is refused, never read past its end.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class vBlob;
class vPngProp;

/// The chunk type of every document property.
inline constexpr char kDocumentChunkType[4] = {'g', 'l', 'D', 'A'};

/// The first four bytes of the value, big-endian; none when it has fewer than four.
std::optional<int32_t> BlobToInt32(const vBlob& value);
/// The value's bytes as a text; an empty value gives "".
std::string BlobToString(const vBlob& value);

/// The integer stored under `key`; none when the key is missing or its value is short.
std::optional<int32_t> ReadPropertyInt32(const vPngProp& properties, const char* key);
/// The text stored under `key`; none when the key is missing.
std::optional<std::string> ReadPropertyString(const vPngProp& properties, const char* key);

/// Adds `key` with the 4 bytes of `value`, most significant first; false when it cannot.
bool WritePropertyInt32(vPngProp& properties, const char* key, int32_t value);
/// Adds `key` with the characters of `text`; false when it cannot.
bool WritePropertyString(vPngProp& properties, const char* key, std::string_view text);
