/*
 * Packs image and comment frames into one byte block and splits such a block back into records.
 * Writing reserves the count, appends the records and fills the count in at the end; reading walks
 * the same layout and stops where the bytes no longer fit. A comment "Hi" alone gives 4 + 8 + 3 =
 * 15 bytes.
 */
#include "animator/document/frame_format_block.h"

#include <memory>

#include "animator/document/anm_frame.h"

namespace {

void put32(std::vector<uint8_t>& out, int32_t value) {
    const uint32_t u = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(u >> (8 * i)));
}

int32_t get32(const uint8_t* p) {
    // Each byte is widened to unsigned before the shift, so a high top byte does not shift into a
    // sign bit.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

} // namespace

std::vector<uint8_t> MakeFrameFormatBlock(const std::vector<AnmFrame*>& frames) {
    std::vector<uint8_t> block;
    put32(block, 0);
    int32_t count = 0;
    for (const AnmFrame* frame : frames) {
        if (!frame->IsImage() && !frame->IsComment()) continue;
        const int size = frame->ClipRecordSize();
        std::unique_ptr<uint8_t[]> record = size > 0 ? frame->ClipRecord() : nullptr;
        // One frame without a record drops the whole block, so a receiver never gets a partial
        // set.
        if (!record) return {};
        put32(block, frame->Kind());
        put32(block, size);
        block.insert(block.end(), record.get(), record.get() + size);
        ++count;
    }
    if (count == 0) return {};
    // Overwrites the four zero bytes reserved at the start, now that skipped frames are known.
    const uint32_t u = uint32_t(count);
    for (int i = 0; i < 4; ++i)
        block[size_t(i)] = uint8_t(u >> (8 * i));
    return block;
}

std::vector<AnmFrameRecord> ReadFrameFormatBlock(std::span<const uint8_t> block) {
    std::vector<AnmFrameRecord> records;
    if (block.size() < 4) return records;
    const int32_t count = get32(block.data());
    size_t at = 4;
    for (int32_t i = 0; i < count; ++i) {
        // The offset never passes the block's size, so this unsigned subtraction cannot wrap.
        if (block.size() - at < 8) break;
        const int32_t kind = get32(block.data() + at);
        const int32_t size = get32(block.data() + at + 4);
        at += 8;
        // The sign is tested before the cast, which would turn a negative size into a huge one.
        if (size < 0 || size_t(size) > block.size() - at) break;
        // The record borrows the block's bytes, so the block must outlive the returned list; the
        // kind is passed on unchecked.
        records.push_back({kind, block.subspan(at, size_t(size))});
        at += size_t(size);
    }
    return records;
}
