// The canvas view's repaint: copying a 1280 x 960 client area out of the 2400 x 1800
// off-screen buffer at each zoom level, as a full-window repaint does after a scroll or
// a zoom change, and the grid drawn over a dirty rectangle. The buffer and the screen image
// are allocated and touched before timing.
//
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 build/bench/bench_canvas_view

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "composer/canvas/canvas_grid.h"
#include "composer/canvas/com_view.h"
#include "composer/document/com_dib.h"
#include "core/model/image.h"

namespace {

constexpr int kClientWidth = 1280;
constexpr int kClientHeight = 960;
constexpr int32_t kCanvasWidth = 2400;
constexpr int32_t kCanvasHeight = 1800;

struct Scene {
    Scene() : screen(kClientWidth, kClientHeight, QImage::Format_ARGB32) {
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(kClientWidth, kClientHeight);
        view.CreateBuffer(kCanvasWidth, kCanvasHeight, true);
        FillObjectImage(*view.GetBufferObject(), 0xFF336699u);
        screen.fill(0);
    }
    platform::Surface surface() {
        return {reinterpret_cast<uint32_t*>(screen.bits()), screen.width(), screen.height(),
                int(screen.bytesPerLine())};
    }
    CComView view;
    QImage screen;
};

Scene& scene() {
    static Scene instance;
    return instance;
}

void BM_RepaintClient(benchmark::State& state) {
    Scene& s = scene();
    s.view.SetZoom(int32_t(state.range(0)));
    s.view.OnInitialUpdate();
    const QRect client(0, 0, kClientWidth, kClientHeight);
    const platform::Surface surface = s.surface();
    for (auto _ : state) {
        s.view.OnDraw(surface, client);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kClientWidth) * kClientHeight * 4);
}
BENCHMARK(BM_RepaintClient)->ArgName("zoom")->Arg(3)->Arg(6)->Arg(12)->Arg(24)->Arg(48);

void BM_GridOverDirtyRect(benchmark::State& state) {
    Scene& s = scene();
    dDirectImage* image = s.view.GetBufferObject()->GetImage(kShownImage);
    const RECT area{100, 100, 612, 612};
    const CComGridSettings grid{0x8080FF, 10, int(state.range(0)), kGridShow};
    for (auto _ : state) {
        DrawGrid(image, &area, grid);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 512 * 512);
}
BENCHMARK(BM_GridOverDirtyRect)->ArgName("style")->Arg(0)->Arg(1)->Arg(2);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
