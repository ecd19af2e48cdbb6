#pragma once
// The program's object archive: serial objects and plain values written to a byte buffer and
// read back from one (the clipboard, drag data, undo copies). Archive data can come from any
// program, so loading checks every count, length and class name against the bytes present
// and the class registry before it allocates or creates anything; any fault ends the load
// with `CArchiveException`.
//
// Byte layout, all values little-endian:
// - integers: 1, 2 or 4 bytes as written;
// - byte blocks: the bytes as they stand, their length known to both sides;
// - strings: the length as one byte when below 0xFF, otherwise 0xFF and a 16-bit length
//   when below 0xFFFE, otherwise 0xFF, 0xFFFF and a 32-bit length (0xFF, 0xFFFE would mark
//   wide characters, which this archive never writes); then the characters without
//   terminator;
// - objects: a 16-bit tag. 0 is a null object. 0xFFFF introduces a class seen for the first
//   time: 16-bit schema, 16-bit name length, the name; then the object's fields.
//   0x8000 | n refers to the n-th class introduced earlier in the same archive (from 1),
//   followed by the object's fields. Every written object is a new one: the archive keeps
//   no references between objects, so a load never hands out one object twice.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/documents/serial_object.h"

namespace platform {

/// A failed archive operation; the load that threw has created nothing that survives.
class CArchiveException : public std::runtime_error {
  public:
    enum Cause : int {
        genericException = 1,
        readOnly = 2,  ///< a write to a loading archive
        endOfFile = 3, ///< the data ended before what it declared
        writeOnly = 4, ///< a read from a storing archive
        badIndex = 5,  ///< an object tag or class reference that is not valid here
        badClass = 6,  ///< a class name that is not registered or not of the expected kind
        badSchema = 7, ///< a stored object of another schema than its class
    };

    explicit CArchiveException(Cause cause);
    Cause m_cause;
};

class CArchive {
  public:
    /// A storing archive over a new, empty buffer.
    CArchive();
    /// A loading archive over `data`, which must outlive it. Objects are created only from
    /// the classes of `registry`, which must outlive it too.
    CArchive(std::span<const uint8_t> data, const ClassRegistry& registry);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return storing_; }
    bool IsLoading() const { return !storing_; }

    /// Storing. Each throws `readOnly` on a loading archive.
    CArchive& operator<<(uint8_t value);
    CArchive& operator<<(uint16_t value);
    CArchive& operator<<(int32_t value);
    CArchive& operator<<(uint32_t value);
    void Write(const void* data, size_t size);
    void WriteString(std::string_view text);
    /// Writes the class tag of `object` and then its fields through its `Serialize`; a null
    /// object is written as the null tag.
    void WriteObject(const CObject* object);

    /// Loading. Each throws `writeOnly` on a storing archive and `endOfFile` when the data
    /// holds fewer bytes than asked for.
    CArchive& operator>>(uint8_t& value);
    CArchive& operator>>(uint16_t& value);
    CArchive& operator>>(int32_t& value);
    CArchive& operator>>(uint32_t& value);
    void Read(void* data, size_t size);
    std::string ReadString();
    /// Reads one object: null for the null tag, otherwise a new object of a registered class
    /// that derives from `required` (any class when null), filled by its `Serialize`.
    std::unique_ptr<CObject> ReadObject(const CRuntimeClass* required);
    /// `ReadObject` for the class T (its `runtimeClass`), typed.
    template <class T> std::unique_ptr<T> ReadObjectOf() {
        return std::unique_ptr<T>(static_cast<T*>(ReadObject(&T::runtimeClass).release()));
    }

    /// All the bytes a loading archive reads; 0 for a storing archive.
    size_t GetLength() const { return storing_ ? 0 : data_.size(); }
    /// Bytes not yet read; 0 for a storing archive.
    size_t GetRemaining() const { return storing_ ? 0 : data_.size() - position_; }
    /// Throws `endOfFile` unless `size` more bytes can be read. Readers call it before they
    /// allocate for a size that the data declares.
    void EnsureAvailable(uint64_t size) const;
    /// Counts `units` toward what the objects of this load build beyond the bytes they read
    /// (the classes choose the unit, images at a placement's size say) and throws
    /// `genericException` when the count would pass `limit`. Readers call it before they
    /// build, so one load cannot build without bound however few bytes it has.
    void Spend(uint64_t units, uint64_t limit);

    /// The bytes written so far (storing).
    const std::vector<uint8_t>& GetBuffer() const { return buffer_; }
    /// Hands the written bytes to the caller and leaves the buffer empty.
    std::vector<uint8_t> DetachBuffer() { return std::move(buffer_); }

  private:
    void check_storing() const;
    void check_loading() const;
    const CRuntimeClass* read_class(uint16_t tag);
    void write_class(const CRuntimeClass* cls);

    bool storing_;
    std::vector<uint8_t> buffer_;
    std::span<const uint8_t> data_;
    size_t position_ = 0;
    const ClassRegistry* registry_ = nullptr;
    std::unordered_map<const CRuntimeClass*, uint16_t> stored_classes_;
    std::vector<const CRuntimeClass*> loaded_classes_;
    int depth_ = 0;
    uint64_t spent_ = 0;
};

} // namespace platform
