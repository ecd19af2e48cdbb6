/*
 * Writes and reads property sets of typed values found by id. The writing methods each append a
 * finished block (type word, data, padding) to values_, and finish lays the blocks out behind a
 * table of ids and offsets. For reading, parse must come first: it checks the header and fills
 * places_. The typed getters then go through value, which finds the id, compares the type word and
 * hands back a reader that ends with the section.
 */
#include "fpx/fpx_property.h"

#include <cstring>

namespace fpx {

namespace {

constexpr uint16_t kByteOrder = 0xFFFE;
constexpr size_t kSectionStart = 48; ///< header (28) + one format id and offset (20)
constexpr uint32_t kMaxProperties = 4096;

ByteWriter typed(uint32_t type) {
    ByteWriter w;
    w.u32(type);
    return w;
}

} // namespace

void PropertyWriter::i2(uint32_t id, int16_t value) {
    ByteWriter w = typed(VT_I2);
    w.u16(uint16_t(value));
    // Padded because finish adds up the block lengths as they are: 4 bytes of type, 2 of value and
    // 2 of padding make 8, so the next block starts on a multiple of four.
    w.pad4();
    values_.push_back({id, std::move(w.out)});
}

void PropertyWriter::u4(uint32_t id, uint32_t value, uint32_t type) {
    ByteWriter w = typed(type);
    w.u32(value);
    values_.push_back({id, std::move(w.out)});
}

void PropertyWriter::text(uint32_t id, const char* value) {
    ByteWriter w = typed(VT_LPSTR);
    // The stored length counts the terminating null, which is written too: "abc" gives 4.
    const uint32_t n = uint32_t(std::strlen(value)) + 1;
    w.u32(n);
    w.block(reinterpret_cast<const uint8_t*>(value), n);
    w.pad4();
    values_.push_back({id, std::move(w.out)});
}

void PropertyWriter::filetime(uint32_t id, uint64_t value) {
    ByteWriter w = typed(VT_FILETIME);
    w.u64(value);
    values_.push_back({id, std::move(w.out)});
}

void PropertyWriter::blob(uint32_t id, const Bytes& value) {
    ByteWriter w = typed(VT_BLOB);
    w.u32(uint32_t(value.size()));
    w.block(value.data(), value.size());
    w.pad4();
    values_.push_back({id, std::move(w.out)});
}

void PropertyWriter::clipboard(uint32_t id, int32_t format, const uint8_t* data, uint32_t size) {
    ByteWriter w = typed(VT_CF);
    // The stored size covers the format word as well; PropertyReader::clipboard takes the 4 off
    // again.
    w.u32(size + 4);
    w.u32(uint32_t(format));
    w.block(data, size);
    w.pad4();
    values_.push_back({id, std::move(w.out)});
}

void PropertyWriter::r4_vector(uint32_t id, const float* values, uint32_t count) {
    ByteWriter w = typed(VT_VECTOR | VT_R4);
    w.u32(count);
    for (uint32_t i = 0; i < count; ++i)
        w.f32(values[i]);
    values_.push_back({id, std::move(w.out)});
}

Bytes PropertyWriter::finish(const ClassId& format_id) const {
    ByteWriter w;
    w.u16(kByteOrder);
    w.u16(0);
    w.u32(0x00020005); // the system that wrote it: Windows 5.2, as readers expect
    w.block(ClassId{}.data(), 16);
    w.u32(1);
    w.block(format_id.data(), 16);
    w.u32(uint32_t(kSectionStart));
    const size_t section = w.out.size();
    w.u32(0); // the section's size, known at the end
    w.u32(uint32_t(values_.size()));
    // Offsets count from the section's size word: 8 bytes of size and count, then 8 for each table
    // entry. With two values, the first 8 bytes long, they are 24 and 32.
    size_t offset = 8 + 8 * values_.size();
    for (const auto& [id, bytes] : values_) {
        w.u32(id);
        w.u32(uint32_t(offset));
        offset += bytes.size();
    }
    for (const auto& entry : values_)
        w.block(entry.second.data(), entry.second.size());
    w.put_u32_at(section, uint32_t(w.out.size() - section));
    return std::move(w.out);
}

bool PropertyReader::parse(const Bytes& stream) {
    // Keeps the address alone, so stream must outlive this reader and stay unchanged.
    stream_ = &stream;
    places_.clear();
    ByteReader r(stream);
    if (r.u16() != kByteOrder) return false;
    r.take(2 + 4 + 16);
    const uint32_t sections = r.u32();
    r.take(16);
    const uint32_t start = r.u32();
    if (r.failed || sections < 1 || !r.seek(start)) return false;
    const uint32_t size = r.u32(), count = r.u32();
    // The minimum of 8 keeps the subtractions here and in the loop from wrapping. The table must
    // fit into the section: a size of 40 allows (40 - 8) / 8 = 4 entries.
    if (r.failed || size < 8 || size > stream.size() - start || count > kMaxProperties ||
        count > (size - 8) / 8)
        return false;
    section_end_ = size_t(start) + size;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = r.u32(), offset = r.u32();
        // Skips an entry whose type word would overlap the size and count or run past the section;
        // the others stay readable.
        if (offset < 8 || offset > size - 4) continue;
        // When an id occurs twice, emplace keeps the first entry.
        places_.emplace(id, size_t(start) + offset);
    }
    return !r.failed;
}

bool PropertyReader::value(uint32_t id, uint32_t type, ByteReader& out) const {
    const auto it = places_.find(id);
    if (it == places_.end()) return false;
    // Starts at the stream's first byte, since places_ holds stream offsets, but ends with the
    // section.
    out = ByteReader(stream_->data(), section_end_);
    out.seek(it->second);
    return out.u32() == type && !out.failed;
}

bool PropertyReader::u32(uint32_t id, uint32_t& result) const {
    ByteReader r(nullptr, 0);
    if (!value(id, VT_UI4, r) && !value(id, VT_I4, r)) return false;
    result = r.u32();
    return !r.failed;
}

bool PropertyReader::i16(uint32_t id, int16_t& result) const {
    ByteReader r(nullptr, 0);
    if (!value(id, VT_I2, r)) return false;
    result = int16_t(r.u16());
    return !r.failed;
}

bool PropertyReader::text(uint32_t id, std::string& result) const {
    ByteReader r(nullptr, 0);
    const bool wide = !value(id, VT_LPSTR, r);
    if (wide && !value(id, VT_LPWSTR, r)) return false;
    const uint32_t count = r.u32();
    // Wide text is counted in 16-bit units, two bytes each; the count is widened before it is
    // doubled.
    const uint8_t* bytes = r.block(wide ? size_t(count) * 2 : count);
    if (!bytes) return false;
    result.clear();
    for (uint32_t i = 0; i < count; ++i) {
        // The low byte comes first: 41 00 becomes 'A', while AC 20 has its high byte set and
        // becomes '?'.
        const uint8_t c = wide ? (bytes[2 * i + 1] ? '?' : bytes[2 * i]) : bytes[i];
        if (!c) break;
        result.push_back(char(c));
    }
    return true;
}

bool PropertyReader::filetime(uint32_t id, uint64_t& result) const {
    ByteReader r(nullptr, 0);
    if (!value(id, VT_FILETIME, r)) return false;
    result = r.u64();
    return !r.failed;
}

bool PropertyReader::blob(uint32_t id, const uint8_t*& data, uint32_t& size) const {
    ByteReader r(nullptr, 0);
    if (!value(id, VT_BLOB, r)) return false;
    size = r.u32();
    data = r.block(size);
    return data != nullptr;
}

bool PropertyReader::clipboard(uint32_t id, int32_t& format, const uint8_t*& data,
                               uint32_t& size) const {
    ByteReader r(nullptr, 0);
    if (!value(id, VT_CF, r)) return false;
    const uint32_t total = r.u32();
    format = int32_t(r.u32());
    // A total below 4 cannot hold the format word and would wrap in the subtraction.
    if (r.failed || total < 4) return false;
    size = total - 4;
    data = r.block(size);
    return data != nullptr;
}

bool PropertyReader::r4_vector(uint32_t id, std::vector<float>& result, uint32_t max) const {
    ByteReader r(nullptr, 0);
    if (!value(id, VT_VECTOR | VT_R4, r)) return false;
    const uint32_t count = r.u32();
    // A vector longer than max is refused whole, before result is touched.
    if (r.failed || count > max) return false;
    result.clear();
    for (uint32_t i = 0; i < count; ++i)
        result.push_back(r.f32());
    return !r.failed;
}

} // namespace fpx
