// Reducing the same 1000 x 1000 photo-like picture to 256 colours with error diffusion,
// side by side: our octree palette with Floyd-Steinberg (dDitherImage), libimagequant
// (dithering level 1.0) and ImageMagick's quantizer as "-colors 256" runs it (its default
// dither). Each runs on one thread (OMP_NUM_THREADS=1 unless set otherwise). The peers get
// the pixels in their own byte order, converted once before timing; ImageMagick's timing
// includes the copy of its image that each quantization starts from. After the runs the
// program prints each one's time, its ratio to ours and its mean error against the
// original (per channel, on the 0..255 scale).

#include <benchmark/benchmark.h>
#include <libimagequant.h>

#include <Magick++.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "quantize_cases.h"
#include "run_medians.h"

namespace {

using namespace quantize_bench;

void BM_Ours(benchmark::State& state) {
    dDitherArg arg;
    arg.max_colors = 256;
    arg.method = dFloydSteinbergMethod;
    dPseudoImage dst;
    dst.set_dimension(kSize, kSize, nullptr);
    dDitherImage(&dst, &source(), &arg);
    for (auto _ : state)
        benchmark::DoNotOptimize(dDitherImage(&dst, &source(), &arg));
    errors()["Ours"] = measure_palette(source(), dst);
}

void BM_Libimagequant(benchmark::State& state) {
    std::vector<unsigned char> rgba(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t p = source().pixels(y)[x];
            unsigned char* o = &rgba[(size_t(y) * kSize + x) * 4];
            o[0] = uint8_t(p >> 16), o[1] = uint8_t(p >> 8), o[2] = uint8_t(p), o[3] = 255;
        }
    std::vector<unsigned char> indices(size_t(kSize) * kSize);
    liq_palette palette{};
    for (auto _ : state) {
        liq_attr* attr = liq_attr_create();
        liq_set_max_colors(attr, 256);
        liq_image* image = liq_image_create_rgba(attr, rgba.data(), kSize, kSize, 0);
        liq_result* result = nullptr;
        if (liq_image_quantize(image, attr, &result) == LIQ_OK) {
            liq_set_dithering_level(result, 1.0f);
            liq_write_remapped_image(result, image, indices.data(), indices.size());
            palette = *liq_get_palette(result);
            liq_result_destroy(result);
        }
        liq_image_destroy(image);
        liq_attr_destroy(attr);
        benchmark::DoNotOptimize(indices.data());
    }
    errors()["libimagequant"] = measure(source(), [&](int x, int y) {
        const liq_color& c = palette.entries[indices[size_t(y) * kSize + x]];
        return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    });
}

void BM_ImageMagick(benchmark::State& state) {
    Magick::ResourceLimits::thread(1);
    const Magick::Image original(kSize, kSize, "BGRA", Magick::CharPixel, source().buffer());
    Magick::Image reduced;
    for (auto _ : state) {
        reduced = original;
        reduced.quantizeColors(256);
        reduced.quantize();
        benchmark::DoNotOptimize(&reduced);
    }
    std::vector<uint32_t> out(size_t(kSize) * kSize);
    reduced.write(0, 0, kSize, kSize, "BGRA", Magick::CharPixel, out.data());
    errors()["ImageMagick"] =
        measure(source(), [&](int x, int y) { return out[size_t(y) * kSize + x]; });
}

BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libimagequant)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageMagick)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's median time per iteration.
class TimeReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        medians_.add(runs);
    }

    void print_table() const {
        const RunMedians::Median* ours = medians_.find("BM_Ours");
        std::printf("\n%-14s %10s %12s %12s %10s\n", "quantizer", "ms", "ms / ours", "mean error",
                    "rms error");
        for (const auto& [bench, label] :
             {std::pair{"BM_Ours", "Ours"}, std::pair{"BM_Libimagequant", "libimagequant"},
              std::pair{"BM_ImageMagick", "ImageMagick"}}) {
            const RunMedians::Median* t = medians_.find(bench);
            const auto e = errors().find(label);
            if (!t || e == errors().end()) continue;
            const double ratio = ours ? t->seconds / ours->seconds : 0;
            std::printf("%-14s %10.2f %12.2f %12.2f %10.2f\n", label, t->seconds * 1e3, ratio,
                        e->second.mean, e->second.rms);
        }
    }

  private:
    RunMedians medians_;
};

} // namespace

int main(int argc, char** argv) {
    // libimagequant's OpenMP reads its thread count when the library loads: start again
    // with one thread asked for, so that every quantizer here runs on one thread.
    if (!std::getenv("OMP_NUM_THREADS")) {
        setenv("OMP_NUM_THREADS", "1", 1);
        execv("/proc/self/exe", argv);
    }
    Magick::InitializeMagick(*argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_table();
    benchmark::Shutdown();
    return 0;
}
