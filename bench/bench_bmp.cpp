// BMP decoding and encoding of a 2000 x 1500 image, and one pixel walk through the cursors
// with statically bound calls (templated on the cursor types) and through the virtual
// interface. Buffers are made and touched once outside the timed loops.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/pixels/pixel_cursor.h"
#include "quor105.h"

namespace {

// Times encoding, decoding and cursor copying of one synthetic picture. The read benchmark decodes
// what the measured writer produced, so a change to the writer can shift both results.
constexpr int kWidth = 2000;
constexpr int kHeight = 1500;

// The caller owns the returned image. x ^ y can exceed 255 and then overlaps the green bits, while
// alpha stays 255. Pixel (100, 50) is 750 << 8 combined with 86, giving 0xFF02EE56.
dDirectImage* photo() {
    auto* image = new dDirectImage;
    image->set_dimension(kWidth, kHeight, nullptr);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image->pixels(y)[x] = 0xFF000000u | uint32_t(x * 7 + y) << 8 | uint32_t(x ^ y);
    return image;
}

std::vector<unsigned char> encoded(int bits) {
    std::unique_ptr<dDirectImage> image(photo());
    dBMPImageFile file;
    file.set_image(image.get(), false);
    file.set_bit_count(bits);
    // Room for four bytes per pixel plus 4096 spare bytes, 12,004,096 in all; the writer's
    // returned length then trims it.
    std::vector<unsigned char> out(size_t(kWidth) * kHeight * 4 + 4096);
    out.resize(size_t(file.write(out.data(), int(out.size()))));
    return out;
}

void BM_ReadBMPFile(benchmark::State& state) {
    const auto bytes = encoded(int(state.range(0)));
    for (auto _ : state) {
        // A new file object per iteration makes every read start without earlier state.
        dBMPImageFile file;
        benchmark::DoNotOptimize(file.read(bytes.data(), int(bytes.size())));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadBMPFile)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_WriteBMPFile(benchmark::State& state) {
    std::unique_ptr<dDirectImage> image(photo());
    dBMPImageFile file;
    file.set_image(image.get(), false);
    file.set_bit_count(int(state.range(0)));
    // Filling the buffer touches its pages here, so the loop does not pay for first access.
    std::vector<unsigned char> out(size_t(kWidth) * kHeight * 4 + 4096, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.write(out.data(), int(out.size())));
    // This counts the picture's own size, whereas the read benchmark counts encoded bytes, so the
    // two rates have different bases.
    state.SetBytesProcessed(state.iterations() * int64_t(image->size()));
}
BENCHMARK(BM_WriteBMPFile)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

// Concrete cursor types let the calls bind statically; with dPixelCursor the same body goes
// through the virtual interface.
template <class Src, class Dst> void copy_argb(Src& src, Dst& dst) {
    dWalkPixels(src, dst, kWidth, kHeight, [](auto& s, auto& d) {
        uint8_t a, r, g, b;
        s.get_argb(a, r, g, b);
        d.set_argb(a, r, g, b);
    });
}

void BM_CursorWalk(benchmark::State& state) {
    std::unique_ptr<dDirectImage> src(photo()), dst(photo());
    dDirectPixelCursor from(*src), to(*dst);
    const bool virtual_calls = state.range(0) != 0;
    for (auto _ : state) {
        if (virtual_calls) {
            // Hidden from the optimiser, as a cursor chosen at run time would be.
            dPixelCursor* s = &from;
            dPixelCursor* d = &to;
            // The compiler must assume the pointer may have changed, so it cannot deduce the
            // concrete type and bind the calls directly.
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(d);
            copy_argb(*s, *d);
        } else {
            copy_argb(from, to);
        }
        // Makes the written pixels count as observed, so repeated identical copies are not
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_CursorWalk)->ArgName("virtual")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
