#pragma once
// TIFF's LZW compression (Compression 5): 9- to 12-bit codes packed most significant bit
// first, a 9001-slot hash table, a Clear code when the table fills or the compression ratio
// stops improving, and every strip starting with Clear and ending with End of Information.

#include <cstdint>
#include <memory>

#include "core/api/quor_api.h"
#include "formats/tiff/tiff_codec.h"
#include "formats/tiff/tiff_predictor.h"

QUOR_API_BEGIN

/// The encoder's state within one strip.
struct OTiffLzwState {
    int width = 9;
    int max_code = 511;
    int next_code = 258;
    uint64_t bit_buffer = 0;
    int bit_count = 0;
    int old_code = 0xFFFF;
    long in_count = 0;
    long out_count = 0; ///< bits
    long checkpoint = 10000;
    long ratio = 0; ///< 24.8 fixed point
};

/// Compression 5 with the horizontal predictor in front of it when the directory asks.
class OTiffLzwCodec final : public OTiffCodec {
  public:
    static constexpr int kClear = 256;
    static constexpr int kEnd = 257;
    static constexpr int kNone = 0xFFFF;
    static constexpr int kHashSize = 9001;

    bool setup(OTiffWtr& writer) override;
    bool pre_encode(OTiffWtr& writer) override;
    int encode_row(OTiffWtr& writer, uint8_t* data, long size, int sample) override;
    int encode_strip(OTiffWtr& writer, uint8_t* data, long size, int sample) override;
    bool post_encode(OTiffWtr& writer) override;

    /// Compresses bytes into the writer's strip buffer, flushing it as it fills; 1, or -1
    /// when a flush failed.
    int encode(OTiffWtr& writer, const uint8_t* data, long size);
    const OTiffLzwState& state() const { return state_; }

  private:
    struct Slot {
        int32_t key;
        uint16_t code;
    };

    OTiffLzwState state_;
    OTiffPredictorState predictor_;
    std::unique_ptr<Slot[]> table_;
};

QUOR_API_END
