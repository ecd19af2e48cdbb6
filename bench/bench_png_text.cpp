// Reading PNG files that carry many text chunks: the time per chunk must stay flat as the
// count grows (the complexity fit below should come out as O(N)). libpng keeps at most 1000
// of them.
//   build/bench/bench_png_text

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/png/png_image_file.h"

namespace {

using Bytes = std::vector<unsigned char>;

void put32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, uint32_t(data.size()));
    const size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, uint32_t(crc32(0, out.data() + at, uInt(data.size() + 4))));
}

// A 1 x 1 grey file with `count` tEXt chunks before its image data.
Bytes file_with_texts(int count) {
    Bytes png = {137, 80, 78, 71, 13, 10, 26, 10};
    chunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0});
    for (int i = 0; i < count; ++i) {
        const std::string entry = std::string("Comment") + '\0' + "entry " + std::to_string(i);
        chunk(png, "tEXt", Bytes(entry.begin(), entry.end()));
    }
    const unsigned char row[2] = {0, 0x80};
    Bytes z(compressBound(sizeof row));
    uLongf size = uLongf(z.size());
    compress(z.data(), &size, row, sizeof row);
    z.resize(size);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

void BM_ReadTextChunks(benchmark::State& state) {
    const Bytes png = file_with_texts(int(state.range(0)));
    for (auto _ : state) {
        dPNGImageFile file;
        benchmark::DoNotOptimize(file.read(png.data(), int(png.size())));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadTextChunks)->RangeMultiplier(4)->Range(64, 1024)->Complexity();

} // namespace
