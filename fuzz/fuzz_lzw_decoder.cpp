// The LZW decoder on arbitrary data: byte 0 is the minimum code size (any value, so the
// refusal of sizes above 11 is exercised), the rest a sequence of data sub-blocks as a GIF
// frame carries them. With a GIF-sized code size the rest is also encoded as a raster and
// decoded again, which must give it back.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/lzw/lzw_decoder.h"
#include "formats/lzw/lzw_encoder.h"

namespace {

void decode_blocks(int code_size, const uint8_t* data, size_t size) {
    dLzwDecoder decoder(code_size, int(size) * 4);
    size_t at = 0;
    while (at < size) {
        const size_t n = data[at++];
        if (n == 0) break;
        const size_t available = n < size - at ? n : size - at;
        if (decoder.feed(data + at, int(available)) < 0) break;
        at += available;
    }
    decoder.finish();
    unsigned char* out = decoder.take_output();
    std::free(out);
}

void round_trip(int code_size, const uint8_t* data, size_t size) {
    if (size == 0) return;
    const int width = 1 + int(data[0] % 61);
    const int rows = int(size / size_t(width));
    const unsigned mask = (1u << code_size) - 1;
    auto* raster = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    for (size_t i = 0; i < size; ++i)
        raster[i] = uint8_t(data[i] & mask);
    int length = 0;
    unsigned char* codes =
        dLzwEncode(code_size, raster, width, rows, width, &length, nullptr, nullptr, nullptr);
    if (!codes) __builtin_trap();
    dLzwDecoder decoder(code_size, 0);
    int at = 0;
    while (at < length && codes[at] != 0) {
        const int n = codes[at++];
        if (decoder.feed(codes + at, n) < 0) __builtin_trap();
        at += n;
    }
    decoder.finish();
    const size_t expected = size_t(width) * size_t(rows);
    if (size_t(decoder.output_count()) != expected) __builtin_trap();
    if (expected && std::memcmp(decoder.output(), raster, expected) != 0) __builtin_trap();
    std::free(codes);
    std::free(raster);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const int code_size = data[0];
    decode_blocks(code_size, data + 1, size - 1);
    if (code_size >= 2 && code_size <= 8) round_trip(code_size, data + 1, size - 1);
    return 0;
}
