// Drawing a toolkit image onto a window surface: a 1024 x 768 true-colour image with alpha
// drawn opaque, keyed and blended at 1:1 and at 1.5x, and dithered onto a palette screen.
// The image, the window and the view buffers' first touch happen before timing.
//
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 build/bench/bench_toolkit_draw

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/model/image_exports.h"
#include "platform/drawing/device_context.h"
#include "platform/drawing/screen_depth.h"
#include "toolkit/vimage.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

/// Random colours; alpha by kind: 1 all opaque, 2 opaque or clear, 3 any value.
dDirectImage* make_image(int kind) {
    dDirectImage* image = dCreateDirectImage();
    image->set_dimension(kWidth, kHeight, nullptr);
    std::mt19937 gen{uint32_t(kind)};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t p = gen();
            uint32_t alpha = kind == 1 ? 0xFF : kind == 2 ? (p & 1 ? 0xFF : 0) : p >> 24;
            image->pixels(y)[x] = (p & 0x00FFFFFF) | alpha << 24;
        }
    return image;
}

void BM_Draw(benchmark::State& state) {
    const int kind = int(state.range(0));
    const float scale = float(state.range(1)) / 100.0f;
    platform::ScopedScreenDepth depth(int(state.range(2)));
    vImage image;
    image.set_image(make_image(kind), kind, 0, 0, 0, 0);
    const int w = int(kWidth * scale), h = int(kHeight * scale);
    std::vector<uint32_t> window(size_t(w) * h, 0xFF808080);
    platform::DeviceContext dc({window.data(), w, h, w * 4});
    image.draw(&dc, 0, 0, w, h, 0, 0, false, scale, scale, nullptr);
    for (auto _ : state) {
        image.draw(&dc, 0, 0, w, h, 0, 0, false, scale, scale, nullptr);
        benchmark::DoNotOptimize(window.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}

} // namespace

// {kind, scale in percent, screen bits}
BENCHMARK(BM_Draw)
    ->Args({1, 100, 32})
    ->Args({2, 100, 32})
    ->Args({3, 100, 32})
    ->Args({3, 150, 32})
    ->Args({1, 100, 8})
    ->Unit(benchmark::kMillisecond);
