// The animation document with 100 frames of 320 x 240 on one global palette: opening it
// from GIF bytes, saving it back to GIF bytes, and rendering the screen as it looks at the
// last frame (every earlier frame applied by its disposal). The animation and its GIF
// bytes are made before timing.
//
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 build/bench/bench_animation

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "platform/documents/archive.h"

namespace {

constexpr int kFrames = 100;
constexpr int kWidth = 320;
constexpr int kHeight = 240;

/// A moving pattern of 64 colours, every fourth frame with a transparent band.
void fill_document(CAnmDoc& doc) {
    AttributeFrame& a = *doc.GetAttributeFrame();
    a.SetWidth(kWidth);
    a.SetHeight(kHeight);
    dColormap palette(64);
    for (int i = 0; i < 64; ++i)
        palette.set_color(i, (i & 3) * 85, (i >> 2 & 3) * 85, (i >> 4) * 85, 255);
    a.SetColormap(palette);
    a.SetGlobalPalette(true);

    std::vector<AnmFrame*> frames;
    for (int f = 0; f < kFrames; ++f) {
        dPseudoImage* image = dCreatePseudoImage();
        image->set_dimension(kWidth, kHeight, nullptr);
        image->set_colormap(palette);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                image->pixels(y)[x] = uint16_t(0xFF00 | ((x / 8 + y / 8 + f) & 63));
        auto* frame = new ImageFrame(&a);
        frame->SetImage(image, 1);
        dDestroyImage(image);
        frame->SetWidth(kWidth, true);
        frame->SetHeight(kHeight, true);
        frame->SetDelay(5);
        frame->SetDisposal(f % 3);
        if (f % 4 == 0) {
            frame->SetTransparentIndex(f & 63);
            frame->SetTransparent(true);
        }
        frames.push_back(frame);
    }
    doc.InsertFrames(frames, nullptr, false);
}

std::vector<uint8_t> save(CAnmDoc& doc) {
    platform::CArchive out;
    doc.Serialize(out);
    return out.DetachBuffer();
}

const std::vector<uint8_t>& gif_bytes() {
    static const std::vector<uint8_t> bytes = [] {
        CAnmDoc doc;
        fill_document(doc);
        return save(doc);
    }();
    return bytes;
}

void BM_OpenAnimation(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = gif_bytes();
    for (auto _ : state) {
        CAnmDoc doc;
        platform::CArchive in(bytes, doc.GetSerialClasses());
        doc.Serialize(in);
        benchmark::DoNotOptimize(doc.GetFrameCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_OpenAnimation)->Unit(benchmark::kMillisecond);

void BM_SaveAnimation(benchmark::State& state) {
    CAnmDoc doc;
    platform::CArchive in(gif_bytes(), doc.GetSerialClasses());
    doc.Serialize(in);
    for (auto _ : state)
        benchmark::DoNotOptimize(save(doc));
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_SaveAnimation)->Unit(benchmark::kMillisecond);

void BM_RenderLastFrame(benchmark::State& state) {
    CAnmDoc doc;
    fill_document(doc);
    const AnmFrame* last = doc.GetFrameAt(doc.GetFrameCount() - 1);
    for (auto _ : state) {
        dDirectImage* canvas = doc.RenderCanvasAt(last, true);
        benchmark::DoNotOptimize(canvas);
        dDestroyImage(canvas);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_RenderLastFrame)->Unit(benchmark::kMillisecond);

} // namespace
