// The clip record of an image frame: the picture as a native image stream of a palette
// image, then 24 property bytes (little-endian, unpadded) and the name with its NUL.

#include <climits>
#include <cstring>

#include "animator/document/image_frame.h"
#include "animator/document/memory_stream.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"

namespace {

// Stores the low byte first whatever the host's byte order, so 0x0102 becomes 02 01, and returns
// the position just after it for the next field.
uint8_t* put16(uint8_t* out, uint16_t v) {
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
    return out + 2;
}

uint8_t* clip_put32(uint8_t* out, int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(u >> (8 * i));
    return out + 4;
}

} // namespace

// The fields land at offsets 0, 2, 4, 6, 8, 12, 16, 17, 21 and 23, which FromClipRecord reads by
// number. A changed width or order here must be matched there and in kClipPropertyBytes.
void ImageFrame::write_clip_properties(uint8_t* out) const {
    out = put16(out, uint16_t(m_left));
    out = put16(out, uint16_t(m_top));
    out = put16(out, m_width);
    out = put16(out, m_height);
    out = clip_put32(out, m_localPalette);
    out = clip_put32(out, m_interlace);
    *out++ = m_disposal;
    out = clip_put32(out, m_transparent);
    out = put16(out, m_delay);
    *out = m_transparentIndex;
}

bool ImageFrame::FromClipRecord(std::span<const uint8_t> record, bool& localPalette) {
    if (record.size() > size_t(INT_MAX)) return false;
    const dPseudoImagePtr image(dCreatePseudoImage());
    if (!image) return false;
    const int n = image->read(record.data(), int(record.size()));
    // The properties and at least the name's NUL must follow the stream inside the record.
    if (n <= 0 || record.size() - size_t(n) < size_t(kClipPropertyBytes) + 1 ||
        !SetImage(image.get(), 1))
        return false;

    const uint8_t* p = record.data() + n;
    auto get16 = [](const uint8_t* q) { return uint16_t(q[0] | q[1] << 8); };
    auto get32 = [](const uint8_t* q) {
        return int32_t(uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 |
                       uint32_t(q[3]) << 24);
    };
    // The record's values are applied after SetImage because that call may itself turn
    // transparency on and choose an index; the later setters override it.
    localPalette = get32(p + 8) != 0;
    SetInterlace(get32(p + 12) != 0);
    SetDisposal(p[16]);
    SetTransparent(get32(p + 17) != 0);
    SetDelay(get16(p + 21));
    SetTransparentIndex(p[23]);
    // Raw setters store size and position without limits, so no field is held against one not yet
    // read; Sanitize then bounds them together.
    SetWidth(get16(p + 4), true);
    SetHeight(get16(p + 6), true);
    // The cast restores the sign: 0xFFFB becomes -5, a frame that starts left of the screen.
    SetLeft(int16_t(get16(p)), true);
    SetTop(int16_t(get16(p + 2)), true);
    Sanitize();
    const auto* name = reinterpret_cast<const char*>(p + kClipPropertyBytes);
    const size_t room = record.size() - size_t(n) - kClipPropertyBytes;
    // The search stays inside the record: a name without a NUL takes all the remaining room, and
    // bytes after a NUL are ignored.
    const void* nul = std::memchr(name, 0, room);
    m_name.assign(name, nul ? size_t(static_cast<const char*>(nul) - name) : room);
    return true;
}

int ImageFrame::ClipRecordSize() const {
    const dPseudoImagePtr image(m_picture.loader().copy_palette_image());
    if (!image) return 0;
    const int n = NativeStreamSize(*image);
    if (n <= 0) return 0;
    // Summed in 64 bits so that the INT_MAX test sees the true total. A 1000-byte stream and the
    // name "Image" give 1000 + 24 + 1 + 5 = 1030.
    const int64_t size = int64_t(n) + kClipPropertyBytes + 1 + int64_t(m_name.size());
    return size > INT_MAX ? 0 : int(size);
}

std::unique_ptr<uint8_t[]> ImageFrame::ClipRecord() const {
    const int size = ClipRecordSize();
    if (size <= 0) return nullptr;
    const dPseudoImagePtr image(m_picture.loader().copy_palette_image());
    if (!image) return nullptr;
    auto record = std::make_unique<uint8_t[]>(size_t(size));
    const int n = image->write(record.get(), size);
    // The stream must leave room for exactly the properties and the name.
    if (n <= 0 || int64_t(n) + kClipPropertyBytes + 1 + int64_t(m_name.size()) != size)
        return nullptr;
    write_clip_properties(record.get() + n);
    std::memcpy(record.get() + n + kClipPropertyBytes, m_name.c_str(), m_name.size() + 1);
    return record;
}
