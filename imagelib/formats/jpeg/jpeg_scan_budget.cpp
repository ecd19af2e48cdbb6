#include "formats/jpeg/jpeg_scan_budget.h"

#include "core/io/input_data.h"

int64_t JpegFrameBlocks::of(int component_id) const {
    for (int i = 0; i < count; ++i)
        if (id[i] == component_id) return blocks[i];
    return 0;
}

int64_t JpegFrameBlocks::all() const {
    int64_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += blocks[i];
    return sum;
}

int64_t jpeg_scan_budget(const JpegFrameBlocks& frame) {
    return kScanBudgetPasses * frame.all();
}

namespace jpeg_scan_walk {

constexpr int kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kTem = 0x01;

// The stream's bytes one at a time through a block; -1 from its end (or a failed read) on.
class Bytes {
  public:
    explicit Bytes(InputData* stream) : stream_(stream) {}
    int next() {
        if (at_ == filled_) {
            const int n = ended_ ? 0 : stream_->read(block_, int(sizeof block_));
            if (n <= 0 || n > int(sizeof block_)) {
                ended_ = true;
                return -1;
            }
            at_ = 0;
            filled_ = n;
        }
        return block_[at_++];
    }
    bool skip(long n) {
        for (; n > 0; --n)
            if (next() < 0) return false;
        return true;
    }

  private:
    InputData* stream_;
    unsigned char block_[4096];
    int at_ = 0;
    int filled_ = 0;
    bool ended_ = false;
};

// The next marker code: an FF byte followed by fill bytes and a code that is not a stuffed
// zero. Entropy-coded data between markers is passed over. -1 at the end.
int next_marker(Bytes& in) {
    for (int b = in.next(); b >= 0; b = in.next()) {
        if (b != 0xFF) continue;
        int code = in.next();
        while (code == 0xFF)
            code = in.next();
        if (code != 0) return code;
    }
    return -1;
}

// Markers that stand alone, without a length: start of image, restarts and TEM.
bool stands_alone(int code) {
    return code == kSoi || code == kTem || (code >= 0xD0 && code <= 0xD7);
}

// The blocks a scan header names, its length field already read; -1 at the end.
int64_t scan_blocks(Bytes& in, int length, const JpegFrameBlocks& frame) {
    const int count = in.next();
    if (count < 0) return -1;
    int64_t blocks = 0;
    for (int i = 0; i < count; ++i) {
        const int id = in.next();
        if (id < 0 || in.next() < 0) return -1;
        blocks += frame.of(id);
    }
    // What follows: the spectral selection and the successive approximation.
    const long rest = long(length) - 3 - 2L * count;
    return rest >= 0 && !in.skip(rest) ? -1 : blocks;
}

// The blocks the segment of marker `code` asks to decode: a scan header's; 0 for any other,
// which is passed over. -1 at the end, or for a length that does not cover itself (the
// decoder's to refuse).
int64_t segment_blocks(Bytes& in, int code, const JpegFrameBlocks& frame) {
    if (stands_alone(code)) return 0;
    const int high = in.next(), low = in.next();
    if (high < 0 || low < 0 || (high << 8 | low) < 2) return -1;
    const int length = high << 8 | low;
    if (code == kSos) return scan_blocks(in, length, frame);
    return in.skip(length - 2) ? 0 : -1;
}

} // namespace jpeg_scan_walk

bool jpeg_scans_within_budget(InputData* stream, const JpegFrameBlocks& frame) {
    jpeg_scan_walk::Bytes in(stream);
    const int64_t budget = jpeg_scan_budget(frame);
    int64_t spent = 0;
    for (;;) {
        const int code = jpeg_scan_walk::next_marker(in);
        if (code < 0 || code == jpeg_scan_walk::kEoi) return true;
        const int64_t blocks = jpeg_scan_walk::segment_blocks(in, code, frame);
        if (blocks < 0) return true;
        spent += blocks;
        if (spent > budget) return false;
    }
}
