#pragma once
// Property set streams of structured storage (the summary information, the image
// contents, the transform): one section of typed values keyed by 32-bit ids.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fpx/fpx_bytes.h"
#include "fpx/fpx_storage.h"

namespace fpx {

/// Value types of the properties the toolkit reads and writes.
enum VarType : uint32_t {
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_UI4 = 19,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_FILETIME = 64,
    VT_BLOB = 65,
    VT_CF = 71,
    VT_VECTOR = 0x1000,
};

/// Builds a property set of one section.
class PropertyWriter {
  public:
    void i2(uint32_t id, int16_t value);
    void u4(uint32_t id, uint32_t value, uint32_t type = VT_UI4);
    void text(uint32_t id, const char* value);
    void filetime(uint32_t id, uint64_t value);
    void blob(uint32_t id, const Bytes& value);
    void clipboard(uint32_t id, int32_t format, const uint8_t* data, uint32_t size);
    void r4_vector(uint32_t id, const float* values, uint32_t count);
    /// The stream: header, the section's format id, the section.
    Bytes finish(const ClassId& format_id) const;

  private:
    std::vector<std::pair<uint32_t, Bytes>> values_; ///< id, type word and padded value
};

/// The first section of a property set stream. Every offset and count is checked before
/// use; a value that runs past its section is not found.
class PropertyReader {
  public:
    /// False when the stream is no property set.
    bool parse(const Bytes& stream);
    bool u32(uint32_t id, uint32_t& out) const; ///< VT_UI4 or VT_I4
    bool i16(uint32_t id, int16_t& out) const;
    bool text(uint32_t id, std::string& out) const; ///< VT_LPSTR, or VT_LPWSTR's low bytes
    bool filetime(uint32_t id, uint64_t& out) const;
    bool blob(uint32_t id, const uint8_t*& data, uint32_t& size) const;
    bool clipboard(uint32_t id, int32_t& format, const uint8_t*& data, uint32_t& size) const;
    /// At most max values of a VT_VECTOR | VT_R4.
    bool r4_vector(uint32_t id, std::vector<float>& out, uint32_t max) const;

  private:
    /// A reader over the value of id when its type is type, placed after the type word.
    bool value(uint32_t id, uint32_t type, ByteReader& out) const;

    const Bytes* stream_ = nullptr;
    size_t section_end_ = 0;
    std::map<uint32_t, size_t> places_; ///< id: the stream offset of its type word
};

} // namespace fpx
