/*
 * Stores values, strings and objects to a growing byte buffer, or loads them from a given span,
 * with integers low byte first on any host. An archive goes one way for its whole life, and a call
 * for the other way throws. Each non-null object is preceded by a class tag: a class is described
 * in full once and referred to by number afterwards. Both sides number classes in order of first
 * appearance, so loading must read in exactly the order of storing. Loading checks lengths, tags
 * and nesting before relying on them, and failures are thrown as CArchiveException.
 */
#include "platform/documents/archive.h"

#include <cstring>

namespace platform {

namespace {

constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
/// Class references hold 15 bits, and 0x7FFF with the flag is the new-class tag.
constexpr size_t kMaxClasses = 0x7FFE;
/// Class names are identifiers; anything longer is not a class of ours.
constexpr uint16_t kMaxClassName = 64;
/// Objects nest only a few levels (a list holds objects that hold a texture); a deeper
/// chain is damaged or hostile data and would otherwise exhaust the stack.
constexpr int kMaxDepth = 32;

const char* cause_text(CArchiveException::Cause cause) {
    switch (cause) {
    case CArchiveException::readOnly:
        return "archive: write to a loading archive";
    case CArchiveException::endOfFile:
        return "archive: unexpected end of data";
    case CArchiveException::writeOnly:
        return "archive: read from a storing archive";
    case CArchiveException::badIndex:
        return "archive: bad object tag or class reference";
    case CArchiveException::badClass:
        return "archive: unknown or unexpected class";
    case CArchiveException::badSchema:
        return "archive: class schema mismatch";
    case CArchiveException::genericException:
        break;
    }
    return "archive: failure";
}

/// Undoes one level of object nesting however the load or store ends.
class DepthGuard {
  public:
    explicit DepthGuard(int& depth) : depth_(depth) {
        // The 32nd level passes and the 33rd throws. A constructor that throws gets no destructor
        // call, so the count is taken back here.
        if (++depth_ > kMaxDepth) {
            --depth_;
            throw CArchiveException(CArchiveException::badIndex);
        }
    }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

  private:
    int& depth_;
};

} // namespace

CArchiveException::CArchiveException(Cause cause)
    : std::runtime_error(cause_text(cause)), m_cause(cause) {}

CArchive::CArchive() : storing_(true) {}

// The registry is kept by address and must outlive the archive.
CArchive::CArchive(std::span<const uint8_t> data, const ClassRegistry& registry)
    : storing_(false), data_(data), registry_(&registry) {}

void CArchive::check_storing() const {
    if (!storing_) throw CArchiveException(CArchiveException::readOnly);
}

void CArchive::check_loading() const {
    if (storing_) throw CArchiveException(CArchiveException::writeOnly);
}

void CArchive::EnsureAvailable(uint64_t size) const {
    check_loading();
    // The position never passes the end, so the subtraction cannot wrap, while adding a huge size
    // to the position could. With 10 bytes and position 8, a size of 3 exceeds the 2 left and
    // throws.
    if (size > data_.size() - position_) throw CArchiveException(CArchiveException::endOfFile);
}

void CArchive::Spend(uint64_t units, uint64_t limit) {
    check_loading();
    // Testing the units first keeps the subtraction from wrapping. With a limit of 100 and 90
    // spent, 10 more pass and 11 throw, leaving the total unchanged. The total runs over the
    // archive's whole life, whatever limit each call names.
    if (units > limit || spent_ > limit - units)
        throw CArchiveException(CArchiveException::genericException);
    spent_ += units;
}

CArchive& CArchive::operator<<(uint8_t value) {
    Write(&value, 1);
    return *this;
}

CArchive& CArchive::operator<<(uint16_t value) {
    // 0x1234 is stored as 34 12.
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    Write(bytes, 2);
    return *this;
}

CArchive& CArchive::operator<<(uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    Write(bytes, 4);
    return *this;
}

CArchive& CArchive::operator<<(int32_t value) {
    return *this << uint32_t(value);
}

void CArchive::Write(const void* data, size_t size) {
    check_storing();
    const auto* bytes = static_cast<const uint8_t*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
}

void CArchive::WriteString(std::string_view text) {
    const size_t n = text.size();
    // The length takes the shortest form: 254 is one byte, 255 becomes FF FF 00, and from 65534 on
    // four bytes follow FF FF FF. 0xFFFE never appears as a 16-bit length, because ReadString
    // takes it for the wide-character mark.
    if (n < 0xFF) {
        *this << uint8_t(n);
    } else if (n < 0xFFFE) {
        *this << uint8_t(0xFF) << uint16_t(n);
    } else {
        // Thrown before the prefix is written, so the buffer gains no half string.
        if (n > UINT32_MAX) throw CArchiveException(CArchiveException::genericException);
        *this << uint8_t(0xFF) << uint16_t(0xFFFF) << uint32_t(n);
    }
    Write(text.data(), n);
}

void CArchive::write_class(const CRuntimeClass* cls) {
    // The first class stored has number 1, so its next object gets the tag 0x8001.
    if (auto found = stored_classes_.find(cls); found != stored_classes_.end()) {
        *this << uint16_t(kClassTag | found->second);
        return;
    }
    if (stored_classes_.size() >= kMaxClasses) throw CArchiveException(CArchiveException::badIndex);
    const size_t name_length = std::strlen(cls->m_lpszClassName);
    if (name_length == 0 || name_length > kMaxClassName)
        throw CArchiveException(CArchiveException::badClass);
    *this << kNewClassTag << cls->m_wSchema << uint16_t(name_length);
    Write(cls->m_lpszClassName, name_length);
    // Registered before the object's contents are written, so a nested object of the same class
    // already uses the short reference. read_class adds its entry at the same point, which keeps
    // the numbers equal.
    stored_classes_.emplace(cls, uint16_t(stored_classes_.size() + 1));
}

// Only classes are remembered, not objects: an object stored twice is written twice and loads as
// two, and a cycle ends at the depth limit.
void CArchive::WriteObject(const CObject* object) {
    check_storing();
    if (!object) {
        *this << kNullTag;
        return;
    }
    DepthGuard guard(depth_);
    write_class(object->GetRuntimeClass());
    // The same member function stores and loads; while storing it only reads the object.
    const_cast<CObject*>(object)->Serialize(*this);
}

CArchive& CArchive::operator>>(uint8_t& value) {
    Read(&value, 1);
    return *this;
}

CArchive& CArchive::operator>>(uint16_t& value) {
    uint8_t bytes[2];
    Read(bytes, 2);
    value = uint16_t(bytes[0] | bytes[1] << 8);
    return *this;
}

CArchive& CArchive::operator>>(uint32_t& value) {
    uint8_t bytes[4];
    Read(bytes, 4);
    // Each byte is widened to unsigned first; as a plain int, a high byte shifted by 24 would
    // reach the sign bit.
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
            uint32_t(bytes[3]) << 24;
    return *this;
}

CArchive& CArchive::operator>>(int32_t& value) {
    uint32_t raw;
    *this >> raw;
    value = int32_t(raw);
    return *this;
}

void CArchive::Read(void* data, size_t size) {
    EnsureAvailable(size);
    // An empty span may have a null pointer, which memcpy must not be given even for no bytes.
    if (size) std::memcpy(data, data_.data() + position_, size);
    position_ += size;
}

std::string CArchive::ReadString() {
    uint8_t short_length;
    *this >> short_length;
    uint32_t length = short_length;
    if (short_length == 0xFF) {
        uint16_t medium;
        *this >> medium;
        length = medium;
        // 0xFFFE marks wide characters, which this archive never writes.
        if (medium == 0xFFFE) throw CArchiveException(CArchiveException::genericException);
        if (medium == 0xFFFF) *this >> length;
    }
    // Checked before the string is built, so a damaged length of up to 4 GB throws instead of
    // being allocated.
    EnsureAvailable(length);
    std::string text(reinterpret_cast<const char*>(data_.data() + position_), length);
    position_ += length;
    return text;
}

const CRuntimeClass* CArchive::read_class(uint16_t tag) {
    if (tag == kNewClassTag) {
        uint16_t schema, name_length;
        *this >> schema >> name_length;
        if (name_length == 0 || name_length > kMaxClassName)
            throw CArchiveException(CArchiveException::badClass);
        EnsureAvailable(name_length);
        // The name is a view into the archive's data, used only for the lookup.
        std::string_view name(reinterpret_cast<const char*>(data_.data() + position_), name_length);
        position_ += name_length;
        const CRuntimeClass* cls = registry_->Find(name);
        if (!cls) throw CArchiveException(CArchiveException::badClass);
        // Schemas must be equal; neither older nor newer data is converted.
        if (cls->m_wSchema != schema) throw CArchiveException(CArchiveException::badSchema);
        if (loaded_classes_.size() >= kMaxClasses)
            throw CArchiveException(CArchiveException::badIndex);
        loaded_classes_.push_back(cls);
        return cls;
    }
    if (!(tag & kClassTag)) throw CArchiveException(CArchiveException::badIndex);
    // Numbers start at 1, so 0x8001 gives index 1 and the first entry, while 0x8000 gives 0 and is
    // refused.
    const size_t index = tag & ~kClassTag;
    if (index == 0 || index > loaded_classes_.size())
        throw CArchiveException(CArchiveException::badIndex);
    return loaded_classes_[index - 1];
}

std::unique_ptr<CObject> CArchive::ReadObject(const CRuntimeClass* required) {
    uint16_t tag;
    *this >> tag;
    if (tag == kNullTag) return nullptr;
    DepthGuard guard(depth_);
    const CRuntimeClass* cls = read_class(tag);
    // Tested before creation, so no object of an unwanted class is made or given data to read.
    if (required && !cls->IsDerivedFrom(required))
        throw CArchiveException(CArchiveException::badClass);
    std::unique_ptr<CObject> object(cls->CreateObject());
    if (!object) throw CArchiveException(CArchiveException::badClass);
    // The unique_ptr already owns the object, so it is freed when its Serialize throws.
    object->Serialize(*this);
    return object;
}

} // namespace platform
