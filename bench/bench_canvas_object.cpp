// Dragging a 2000 x 1500 picture object across a 2400 x 1800 canvas, the way the canvas view
// redraws while the user moves, stretches, skews or rotates it: each frame moves (or re-places) the
// object, then repaints the area it left and the area it entered: the background colour first, then
// the object composited over it. The library's threads (QUOR_THREADS=1 for one core) wait
// as the programs have them wait; "CPU" is the calling thread's time. The canvas and the
// object are allocated and touched before timing, so the figures are the redraw work of one
// frame.
//
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 build/bench/bench_canvas_object

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench_defaults.h"

#include "compose/warp_points.h"
#include "composer/document/com_image.h"
#include "composer/settings/com_preferences.h"
#include "core/model/image_exports.h"
#include "core/parallel/quiet_wait.h"

namespace {

constexpr int32_t kObjectWidth = 2000;
constexpr int32_t kObjectHeight = 1500;
constexpr int32_t kCanvasWidth = 2400;
constexpr int32_t kCanvasHeight = 1800;
/// How far the pointer moves between two frames of the drag.
constexpr int32_t kStep = 7;

struct Scene {
    CComImage canvas;
    CComImage object;

    Scene() {
        canvas.CreateImage(kCanvasWidth, kCanvasHeight);
        FillObjectImage(canvas, 0xFFFFFFFFu);
        object.CreateImage(kObjectWidth, kObjectHeight);
        // A photograph-like object: random colours, mostly opaque, with a soft edge band,
        // so the compositing does real blending.
        dDirectImage* image = object.GetImage(kSourceImage);
        std::mt19937 gen(7);
        for (int32_t y = 0; y < kObjectHeight; ++y) {
            uint32_t* row = image->pixels(y);
            for (int32_t x = 0; x < kObjectWidth; ++x) {
                const int32_t edge = std::min({x, y, kObjectWidth - 1 - x, kObjectHeight - 1 - y});
                const uint32_t alpha = edge < 64 ? uint32_t(edge * 4) : 255u;
                row[x] = (alpha << 24) | (gen() & 0xFFFFFFu);
            }
        }
    }
};

Scene& scene() {
    static Scene shared;
    return shared;
}

RECT bound(const CComDib& object) {
    RECT r;
    object.GetBoundRect(r);
    return r;
}

/// Repaints one canvas rectangle: background, then the object's part inside it.
void repaint(Scene& s, const RECT& area) {
    const RECT clipped{std::max(area.left, 0), std::max(area.top, 0),
                       std::min(area.right, kCanvasWidth), std::min(area.bottom, kCanvasHeight)};
    if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) return;
    FillObjectImage(s.canvas, 0xFFFFFFFFu, &clipped);
    const RECT at = bound(s.object);
    const int32_t left = std::max(clipped.left, at.left);
    const int32_t top = std::max(clipped.top, at.top);
    const int32_t right = std::min(clipped.right, at.right);
    const int32_t bottom = std::min(clipped.bottom, at.bottom);
    if (right <= left || bottom <= top) return;
    s.object.CompositeOnto(s.canvas, left, top, right - left, bottom - top, left - at.left,
                           top - at.top);
}

/// The rectangle that covers both the old and the new place of the object.
RECT united(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

void set_pixels(benchmark::State& state) {
    state.counters["object_px/s"] = benchmark::Counter(
        double(state.iterations()) * kObjectWidth * kObjectHeight, benchmark::Counter::kIsRate);
}

/// Moving: a translation keeps the object's images, so a frame is the repaint alone.
void BM_DragMove(benchmark::State& state) {
    Scene& s = scene();
    s.object.SetQuadEx(CComQuad(0, 0, kObjectWidth, kObjectHeight), 0);
    int32_t x = 0;
    for (auto _ : state) {
        const RECT before = bound(s.object);
        x = (x + kStep) % (kCanvasWidth - kObjectWidth);
        s.object.MoveTo(x, x / 2);
        repaint(s, united(before, bound(s.object)));
        benchmark::ClobberMemory();
    }
    set_pixels(state);
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMillisecond);

/// Stretching by a handle: every frame warps the source onto the new quad at the fast,
/// nearest-pixel quality, then repaints.
void BM_DragStretchFast(benchmark::State& state) {
    Scene& s = scene();
    int32_t grow = 0;
    for (auto _ : state) {
        const RECT before = bound(s.object);
        grow = (grow + kStep) % 200;
        s.object.SetQuadEx(CComQuad(0, 0, kObjectWidth + grow, kObjectHeight + grow), 0);
        repaint(s, united(before, bound(s.object)));
        benchmark::ClobberMemory();
    }
    set_pixels(state);
}
BENCHMARK(BM_DragStretchFast)->Unit(benchmark::kMillisecond);

/// Skewing by a corner inside the object's box: the bounding size stays, so each frame warps
/// into the display image of the frame before.
void BM_DragSkewFast(benchmark::State& state) {
    Scene& s = scene();
    constexpr int32_t r = kObjectWidth - 1;
    constexpr int32_t b = kObjectHeight - 1;
    int32_t k = 0;
    for (auto _ : state) {
        const RECT before = bound(s.object);
        k = (k + kStep) % 200;
        s.object.SetQuadEx(CComQuad(0, 0, r, 0, r - k, b, k, b), 0);
        repaint(s, united(before, bound(s.object)));
        benchmark::ClobberMemory();
    }
    set_pixels(state);
}
BENCHMARK(BM_DragSkewFast)->Unit(benchmark::kMillisecond);

/// Rotating by the turning handle: every frame warps the source onto the corners turned
/// about the canvas's middle by a little more, at the fast quality, then repaints.
void BM_DragRotateFast(benchmark::State& state) {
    Scene& s = scene();
    const CComQuad upright(kCanvasWidth / 2 - kObjectWidth / 2,
                           kCanvasHeight / 2 - kObjectHeight / 2, kObjectWidth, kObjectHeight);
    const dPoint middle(kCanvasWidth / 2, kCanvasHeight / 2);
    int32_t tenths = 0;
    for (auto _ : state) {
        const RECT before = bound(s.object);
        tenths = (tenths + kStep) % 450;
        CComQuad turned;
        dRotate4Points(turned.corner, upright.corner, middle, float(tenths) / 10);
        s.object.SetQuadEx(turned, 0);
        repaint(s, united(before, bound(s.object)));
        benchmark::ClobberMemory();
    }
    set_pixels(state);
}
BENCHMARK(BM_DragRotateFast)->Unit(benchmark::kMillisecond);

/// Releasing the handle: the final placement warps at the preferred interpolation (cubic
/// by default), then repaints.
void BM_ReleaseFinal(benchmark::State& state) {
    Scene& s = scene();
    const int saved = ThePreferences().object_interpolation;
    ThePreferences().object_interpolation = int(state.range(0));
    int32_t grow = 0;
    for (auto _ : state) {
        const RECT before = bound(s.object);
        grow = (grow + kStep) % 200;
        s.object.SetQuadEx(CComQuad(0, 0, kObjectWidth + grow, kObjectHeight + grow), 1);
        repaint(s, united(before, bound(s.object)));
        benchmark::ClobberMemory();
    }
    ThePreferences().object_interpolation = saved;
    set_pixels(state);
}
BENCHMARK(BM_ReleaseFinal)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Idle library threads wait as the programs have them wait.
    dChooseQuietThreadWait(argv);
    if (!initialize_benchmarks(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
