// The animator's engine: a 30-frame transition between two 640 x 480 pictures (a blend,
// whose every frame is one full composite and one colour reduction, and a wipe, which
// reduces once and cuts patches), and inserting a 100-frame GIF of 320 x 240 as frames.
// The pictures and the GIF file are made before timing.
//
//   build/bench/bench_animation_transitions

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/transitions/transition_generators.h"
#include "core/model/image_exports.h"
#include "platform/documents/archive.h"

namespace {

// Times transitions through one shared driver, and the loading of a GIF that the document itself
// wrote. Inputs are ready before each timed loop: the two pictures are made per benchmark call,
// the GIF once per process. The resulting frames live inside an iteration, so destroying their
// container is timed too.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSteps = 30;

// The phase shifts red and green but not blue, so two phases give two different opaque pictures.
// With phase 97, pixel (200, 100) gets red 297 & 255 = 41, green 41 and blue 200 ^ 100 = 172.
dDirectImagePtr picture(int phase) {
    dDirectImagePtr image(dCreateDirectImage());
    image->set_dimension(kWidth, kHeight, nullptr);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image->pixels(y)[x] = 0xFF000000u | uint32_t((x + phase) & 255) << 16 |
                                  uint32_t((y * 2 + phase) & 255) << 8 | uint32_t((x ^ y) & 255);
    return image;
}

// Kind 1 selects the blend; any other value goes on to the wipe generator as its kind.
void run_transition(benchmark::State& state, int kind) {
    AttributeFrame attribute;
    attribute.SetWidth(kWidth);
    attribute.SetHeight(kHeight);
    const dDirectImagePtr start = picture(0), end = picture(97);
    for (auto _ : state) {
        TransitionFrames frames;
        const bool made = kind == 1 ? MakeBlendTransition(frames, attribute, kSteps, *start, *end,
                                                          {}, false, false, nullptr)
                                    : MakeWipeTransition(frames, attribute, *start, *end, kind,
                                                         kSteps, {}, false, nullptr);
        if (!made) state.SkipWithError("the transition failed");
        benchmark::DoNotOptimize(frames.size());
    }
    // Items are transition steps, so the reported rate is steps per second, not transitions.
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps);
}

void BM_BlendTransition(benchmark::State& state) {
    run_transition(state, 1);
}
BENCHMARK(BM_BlendTransition)->Unit(benchmark::kMillisecond);

void BM_SpiralWipeTransition(benchmark::State& state) {
    run_transition(state, 22);
}
BENCHMARK(BM_SpiralWipeTransition)->Unit(benchmark::kMillisecond);

// A file removed when the program ends.
struct TempFile {
    std::string path;
    // A copy of this struct would delete the file as soon as it died, so the one instance is built
    // in place from the path string.
    ~TempFile() { std::filesystem::remove(path); }
};

// A 100-frame animation on one global palette, written by the document to a file.
const std::string& gif_file() {
    // The static runs the lambda on the first call only; later calls reuse the file, which goes
    // when statics are destroyed at normal exit.
    static const TempFile file{[] {
        CAnmDoc doc;
        AttributeFrame& a = *doc.GetAttributeFrame();
        a.SetWidth(320);
        a.SetHeight(240);
        dColormap palette(64);
        // Each pair of bits in i picks one channel level of 0, 85, 170 or 255. Entry 27 (binary
        // 011011) gives red 255, green 170, blue 85.
        for (int i = 0; i < 64; ++i)
            palette.set_color(i, (i & 3) * 85, (i >> 2 & 3) * 85, (i >> 4) * 85, 255);
        a.SetColormap(palette);
        a.SetGlobalPalette(true);
        std::vector<AnmFrame*> frames;
        for (int f = 0; f < 100; ++f) {
            dPseudoImagePtr image(dCreatePseudoImage());
            image->set_dimension(320, 240, nullptr);
            image->set_colormap(palette);
            // The low byte is the palette index, constant over 8 x 8 blocks and wrapped to 0..63.
            // In frame 10, pixel (100, 50) gets 12 + 6 + 10 = 28.
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x)
                    image->pixels(y)[x] = uint16_t(0xFF00 | ((x / 8 + y / 8 + f) & 63));
            auto* frame = new ImageFrame(&a);
            frame->SetImage(image.get(), 1);
            frame->SetWidth(320, true);
            frame->SetHeight(240, true);
            frames.push_back(frame);
        }
        doc.InsertFrames(frames, nullptr, false);
        platform::CArchive out;
        doc.Serialize(out);
        const std::vector<uint8_t> bytes = out.DetachBuffer();
        // The process id keeps benchmark runs going on at the same time from writing to one
        // another's file.
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("bench_anm_insert_" + std::to_string(::getpid()) + ".gif"))
                                     .string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before anyone opens the path.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }()};
    return file.path;
}

// Fetching the path first keeps the file's creation out of the loop. The loaded frames stay in the
// local container and are not inserted into the document.
void BM_InsertGifAsFrames(benchmark::State& state) {
    const std::string& path = gif_file();
    CAnmDoc doc;
    for (auto _ : state) {
        CAnmDoc::NewFrames frames;
        if (!doc.LoadFileFrames(path, frames)) state.SkipWithError("the GIF did not load");
        benchmark::DoNotOptimize(frames.size());
    }
    // The 100 must match the number of frames written by gif_file.
    state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}
BENCHMARK(BM_InsertGifAsFrames)->Unit(benchmark::kMillisecond);

} // namespace
