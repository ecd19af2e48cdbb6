// Opening a large picture in the Composer as File > Open does: the real application with its
// main window (offscreen), CComposerApp::OpenDocumentFile of a PNG of zeros, until the
// window has painted. Each run is a child process of its own, so that its peak memory
// (the high-water mark of its resident size, reset just before the open) is the open's
// alone; the figures are the open's time, its peak over the process before the open, and
// that peak against the final image's 4 bytes a pixel (1 means no copy at all).
//
//   build/bench/bench_picture_open --benchmark_repetitions=3
//
// The pictures are written once into the temporary folder: 16000 x 16000 RGBA (1 GB of
// pixels from a file of about 1 MB) and 23000 x 23000 8-bit grey (2 GB of pixels from about
// 0.5 MB), a 4000 x 4000 RGBA one for a quick look, and an 8000 x 8000 gradient as a JPEG
// and as a BMP (png_type 100 and 101).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_defaults.h"
#include "composer/shell/composer_app.h"
#include "platform/settings/registry.h"

namespace {

namespace fs = std::filesystem;

void put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char(v >> shift);
}

void write_chunk(std::ofstream& out, const char* type, const std::string& data) {
    std::string chunk;
    put32(chunk, uint32_t(data.size()));
    chunk += std::string(type, 4) + data;
    const uint32_t crc =
        uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(chunk.data() + 4),
                       uInt(chunk.size() - 4)));
    put32(chunk, crc);
    out.write(chunk.data(), std::streamsize(chunk.size()));
}

/// A PNG of `width` x `height` pixels, all zero, of colour type `type` (`channels` bytes a
/// pixel), compressed as tightly as deflate can, row by row so that it costs no memory.
fs::path zero_picture(uint32_t width, uint32_t height, int type, int channels) {
    const fs::path path =
        fs::temp_directory_path() / ("bench_picture_open_" + std::to_string(width) + "x" +
                                     std::to_string(height) + "_" + std::to_string(type) + ".png");
    if (fs::exists(path)) return path;
    std::ofstream out(path, std::ios::binary);
    out.write("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(header, width);
    put32(header, height);
    header += std::string{char(8), char(type), 0, 0, 0};
    write_chunk(out, "IHDR", header);
    z_stream z{};
    deflateInit(&z, 9);
    const std::vector<unsigned char> row(size_t(width) * channels + 1, 0);
    std::vector<unsigned char> buffer(1 << 20);
    for (uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = const_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            const size_t made = buffer.size() - z.avail_out;
            if (made) write_chunk(out, "IDAT", std::string(buffer.begin(), buffer.begin() + made));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    write_chunk(out, "IEND", "");
    return path;
}

/// The kinds of picture the benchmark opens besides the PNGs of zeros (whose argument is
/// their PNG colour type).
constexpr int kJpeg = 100;
constexpr int kBmp = 101;

/// A `side` x `side` photo-like picture (a colour gradient) written by Qt as a JPEG or a
/// 24-bit BMP.
fs::path qt_picture(int side, int kind) {
    const fs::path path =
        fs::temp_directory_path() /
        ("bench_picture_open_" + std::to_string(side) + (kind == kJpeg ? ".jpg" : ".bmp"));
    if (fs::exists(path)) return path;
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = qRgb(x * 255 / side, y * 255 / side, (x + y) * 127 / side);
    }
    image.save(QString::fromStdString(path.string()), kind == kJpeg ? "JPG" : "BMP");
    return path;
}

/// The process's figure of /proc/self/status named `key` ("VmRSS:"), in kB.
int64_t status_kb(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + std::strlen(key));
    return 0;
}

struct OpenRun {
    double seconds = 0;
    int64_t before_kb = 0; ///< the process's resident size just before the open
    int64_t peak_kb = 0;   ///< the high-water mark of its resident size after the open
    int opened = 0;
};

/// The child: the Composer starts on the offscreen platform with its settings in a folder of
/// its own, then opens the picture.
[[noreturn]] void open_in_child(const fs::path& picture, int answer) {
    const std::string settings =
        (fs::temp_directory_path() / "bench_picture_open_settings").string();
    fs::create_directories(settings);
    ::setenv(platform::kSettingsRootVariable, settings.c_str(), 1);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_picture_open";
    char* argv[] = {name, nullptr};
    OpenRun run;
    {
        QApplication app(argc, argv);
        CComposerApp composer;
        ComposerAppPrompts prompts;
        prompts.message = [](const QString& text) {
            std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        };
        prompts.ask_save = [](const std::string&) { return platform::SaveAnswer::no; };
        composer.SetPrompts(prompts);
        if (composer.InitInstance({"Composer"})) {
            QApplication::processEvents();
            // Writing 5 resets the high-water mark to the resident size now.
            std::ofstream("/proc/self/clear_refs") << "5";
            run.before_kb = status_kb("VmRSS:");
            const auto start = std::chrono::steady_clock::now();
            run.opened = composer.OpenDocumentFile(picture) ? 1 : 0;
            QApplication::processEvents();
            run.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.peak_kb = status_kb("VmHWM:");
        }
        (void)!::write(answer, &run, sizeof run);
    }
    ::_exit(0);
}

OpenRun open_once(const fs::path& picture) {
    int pipe_ends[2];
    OpenRun run;
    if (::pipe(pipe_ends) != 0) return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        open_in_child(picture, pipe_ends[1]);
    }
    ::close(pipe_ends[1]);
    if (child > 0) {
        if (::read(pipe_ends[0], &run, sizeof run) != ssize_t(sizeof run)) run = OpenRun{};
        ::waitpid(child, nullptr, 0);
    }
    ::close(pipe_ends[0]);
    return run;
}

void BM_OpenPicture(benchmark::State& state) {
    const auto width = uint32_t(state.range(0));
    const int type = int(state.range(1));
    const fs::path picture = type >= kJpeg ? qt_picture(int(width), type)
                                           : zero_picture(width, width, type, type == 6 ? 4 : 1);
    const double image_mb = double(width) * width * 4 / (1 << 20);
    OpenRun last;
    for (auto _ : state) {
        last = open_once(picture);
        state.SetIterationTime(last.seconds);
        if (!last.opened) {
            state.SkipWithError("the picture did not open");
            return;
        }
    }
    const double peak_mb = double(last.peak_kb - last.before_kb) / 1024;
    state.counters["image_MB"] = image_mb;
    state.counters["peak_MB"] = peak_mb;
    state.counters["peak_per_image"] = peak_mb / image_mb;
}
BENCHMARK(BM_OpenPicture)
    ->ArgNames({"size", "png_type"})
    ->Args({4000, 6})
    ->Args({16000, 6})
    ->Args({23000, 0})
    ->Args({8000, kJpeg})
    ->Args({8000, kBmp})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (!initialize_benchmarks(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
