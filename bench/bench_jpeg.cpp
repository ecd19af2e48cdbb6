// JPEG encode (quality 85 tables, 2 x 2 sampling) and decode of a 4000 x 3000 photo-like
// image through our file class, beside the same work done with direct libjpeg calls; and
// the read of a hostile progressive file, a 4096 x 4096 picture in 1,000 scans, which the
// reader refuses by the work its scans ask for.

#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "formats/jpeg/jpeg_image_file.h"
#include "support/jpeg_scans.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

const dDirectImage& photo() {
    static std::unique_ptr<dDirectImage> image = [] {
        auto p = std::make_unique<dDirectImage>();
        p->set_dimension(kWidth, kHeight, nullptr);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                p->pixels(y)[x] = 0xFF000000u | uint32_t((x / 7 + y / 5) & 0xFF) << 16 |
                                  uint32_t((x * y / 4096) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
        return p;
    }();
    return *image;
}

dJPGImageFile q85_file() {
    dJPGImageInfo info;
    info.h_sample_factor = info.v_sample_factor = 2;
    // libjpeg's quality 85 scales the standard tables by 30 percent.
    info.y_qtable.set_qtable(dYQTable::_std_qtable, 0.3f, true);
    info.c_qtable.set_qtable(dCQTable::_std_qtable, 0.3f, true);
    dJPGImageFile file;
    file.set_imageinfo(info);
    file.set_image(&photo(), false);
    return file;
}

std::vector<uint8_t>& encoded() {
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(size_t(kWidth) * kHeight * 3);
        b.resize(size_t(q85_file().write(b.data(), int(b.size()))));
        return b;
    }();
    return bytes;
}

void BM_OursEncode(benchmark::State& state) {
    dJPGImageFile file = q85_file();
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.write(out.data(), int(out.size())));
}

void BM_LibjpegEncode(benchmark::State& state) {
    const dDirectImage& image = photo();
    for (auto _ : state) {
        jpeg_compress_struct c{};
        jpeg_error_mgr err{};
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &out, &size);
        c.image_width = kWidth;
        c.image_height = kHeight;
        c.input_components = 4;
        c.in_color_space = JCS_EXT_BGRA;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 85, TRUE);
        jpeg_start_compress(&c, TRUE);
        for (int y = 0; y < kHeight; ++y) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(image.pixels(y));
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        benchmark::DoNotOptimize(size);
        std::free(out);
    }
}

void BM_OursDecode(benchmark::State& state) {
    const auto& bytes = encoded();
    for (auto _ : state) {
        dJPGImageFile file;
        benchmark::DoNotOptimize(file.read(bytes.data(), long(bytes.size())));
    }
}

void BM_LibjpegDecode(benchmark::State& state) {
    const auto& bytes = encoded();
    for (auto _ : state) {
        // A new image for each decode, as a read hands one back.
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(kWidth) * kHeight * 4]);
        jpeg_decompress_struct d{};
        jpeg_error_mgr err{};
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&d, TRUE);
        d.out_color_space = JCS_EXT_BGRA;
        d.do_fancy_upsampling = FALSE;
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
            JSAMPROW row = pixels.get() + size_t(d.output_scanline) * kWidth * 4;
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        benchmark::DoNotOptimize(pixels.get());
    }
}

// The read of the hostile file: refused as damaged before its scans are decoded.
void BM_OursManyScansRefused(benchmark::State& state) {
    // libjpeg's ten scans and 990 repeats of the last.
    static const std::vector<uint8_t> bytes =
        jpeg_scans::repeat_last(jpeg_scans::flat_file(4096, true), 990);
    for (auto _ : state) {
        dJPGImageFile file;
        benchmark::DoNotOptimize(file.read(bytes.data(), long(bytes.size())));
    }
    state.counters["file_kb"] = double(bytes.size()) / 1024;
}

BENCHMARK(BM_OursEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursManyScansRefused)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
