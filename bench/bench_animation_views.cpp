// The animator's windows on a 200-frame 640 x 480 animation: building the thumbnail strip
// (every cell's picture made and painted) and the player's composite of one frame while
// playing.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <memory>
#include <vector>

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/views/anm_player_wnd.h"
#include "animator/views/anm_thumbnail_list_box.h"
#include "animator/views/anm_thumbnail_view.h"
#include "animator/views/view_fixtures.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"

namespace {

constexpr int kFrames = 200;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

/// A frame of a 256-entry palette with a diagonal pattern that shifts per frame; its
/// border of index 0 is transparent.
ImageFrame* MakeFrame(AttributeFrame* owner, int n) {
    dPseudoImage* image = dCreatePseudoImage();
    image->set_dimension(kWidth, kHeight, nullptr);
    dColormap map(256);
    for (int i = 0; i < 256; ++i)
        map.set_color(i, i, 255 - i, (i * 7) & 255, 255);
    image->set_colormap(map);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool border = x < 8 || y < 8 || x >= kWidth - 8 || y >= kHeight - 8;
            image->pixels(y)[x] = uint16_t(0xFF00 | (border ? 0 : 1 + (x + y + n) % 255));
        }
    auto* frame = new ImageFrame(owner);
    frame->SetImage(image, 1);
    dDestroyImage(image);
    frame->SetWidth(kWidth, true);
    frame->SetHeight(kHeight, true);
    frame->SetLocalPalette(true);
    frame->SetTransparentIndex(0);
    frame->SetTransparent(true);
    frame->SetDisposal(n % 4);
    frame->SetDelay(5);
    return frame;
}

CAnmDoc& Animation() {
    static CAnmDoc* doc = [] {
        auto* d = new CAnmDoc;
        AttributeFrame* a = d->GetAttributeFrame();
        a->SetAutoSize(false);
        a->SetWidth(kWidth);
        a->SetHeight(kHeight);
        std::vector<AnmFrame*> frames;
        for (int n = 0; n < kFrames; ++n)
            frames.push_back(MakeFrame(a, n));
        d->InsertFrames(frames, nullptr, false);
        return d;
    }();
    return *doc;
}

void BM_ThumbnailStripBuild(benchmark::State& state) {
    CAnmDoc& doc = Animation();
    CAnmThumbnailView view;
    CAnmThumbnailListBox* strip = view.GetListBox();
    strip->SetThumbnailSize(80);
    doc.AddView(&view);
    // One viewport wide enough for every cell, so that one paint makes every picture.
    strip->resize(strip->GetCellSize().width() * (kFrames + 1), strip->GetStripHeight());
    QImage target(strip->viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        view.OnUpdate(nullptr, kAnmHintListChanged, nullptr);
        strip->viewport()->render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
    doc.RemoveView(&view);
    state.counters["thumbnails"] = kFrames;
}
BENCHMARK(BM_ThumbnailStripBuild)->Unit(benchmark::kMillisecond);

void BM_PlayerFrameComposite(benchmark::State& state) {
    CAnmDoc& doc = Animation();
    // The window tests' clock, moved by hand, so that ticks cost only their work.
    auto owned = std::make_unique<anm_view_test::FakeClock>();
    anm_view_test::FakeClock* clock = owned.get();
    CAnmPlayerWnd player(nullptr, std::move(owned));
    player.SetFrameList(&doc.GetFrames());
    player.Start();
    for (auto _ : state) {
        clock->Advance(clock->deadline - clock->now);
        benchmark::DoNotOptimize(player.GetCurrentFrame());
    }
    player.Stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayerFrameComposite)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
