// Opening a big GIF and making it editable beside Pillow on the same file, timed by the
// process's CPU: a 20000 x 20000 picture of flat squares in 256 colours, written by our
// writer into the temporary folder when the program starts (a few hundred KB). Ours opens it
// as the programs' image handle does (vGeneric::read_file, the alias library holding the
// GIF) and converts it for editing as Rotate, Mirror, Crop and Save do
// (vGeneric::to_toolkit_image, the palette toolkit image); Pillow opens the file and loads
// it (a palette picture, mode "P", which its rotate, transpose, crop and save take), through
// the Python interpreter embedded here. Every heap block the process takes is counted, so
// that the peak each holds above what was held before is printed as bytes per pixel beside
// the times and the ratio ours / Pillow.
//
//   build/bench/peer_gif_edit_pillow --benchmark_repetitions=3

#include "pillow_script.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_defaults.h"
#include "heap_count.h"
#include "quor105.h"
#include "run_medians.h"
#include "toolkit/v_generic.h"

namespace {

constexpr int kSide = 20000;
// The squares' side: 64 of them, each one colour.
constexpr int kSquare = kSide / 8;

double pixels() {
    return double(kSide) * kSide;
}

/// The picture written as a GIF at path; false when it could not be.
bool write_picture(const std::string& path) {
    dGifImage gif;
    gif.logical_screen.logical_screen_width = kSide;
    gif.logical_screen.logical_screen_height = kSide;
    gif.logical_screen.color_resolution = 7;
    dColormap map(256);
    for (int i = 0; i < 256; ++i)
        map.set_color(i, uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), 255);
    gif.set_colormap(map);
    auto* frame = new dGifImageData;
    if (frame->set_dimension(kSide, kSide, nullptr) != dOk) {
        delete frame;
        return false;
    }
    for (int y = 0; y < kSide; ++y) {
        unsigned char* row = frame->row<unsigned char>(y);
        for (int x = 0; x < kSide; ++x)
            row[x] = static_cast<unsigned char>((x / kSquare + y / kSquare * 8) * 3);
    }
    frame->lzw_minimum_code_size = 8;
    gif.add_page(frame);
    return gif.write(path.c_str()) > 0;
}

std::string picture_path() {
    return (std::filesystem::temp_directory_path() /
            ("peer_gif_edit_" + std::to_string(getpid()) + ".gif"))
        .string();
}

// Pillow's side: open_and_load(path) opens the file and loads the picture.
PyObject* pillow_open = nullptr;

bool start_pillow() {
    // The picture is larger than Pillow's guard against decompression bombs allows.
    PyObject* globals = run_pillow_script("from PIL import Image\n"
                                          "Image.MAX_IMAGE_PIXELS = None\n"
                                          "def open_and_load(path):\n"
                                          "    image = Image.open(path)\n"
                                          "    image.load()\n"
                                          "    return image\n");
    if (!globals) return false;
    pillow_open = PyDict_GetItemString(globals, "open_and_load");
    return pillow_open != nullptr;
}

std::string path;
double ours_bytes = 0, pillow_bytes = 0;

bool ours_open_and_edit() {
    vGeneric loader;
    return loader.read_file(path.c_str()) && loader.to_toolkit_image();
}

bool pillow_open_and_load(PyObject* name) {
    PyObject* image = PyObject_CallOneArg(pillow_open, name);
    if (!image) {
        PyErr_Print();
        return false;
    }
    Py_DECREF(image);
    return true;
}

void BM_Ours_OpenEditable(benchmark::State& state) {
    ours_bytes = double(heap_count::peak_above(ours_open_and_edit)) / pixels();
    for (auto _ : state)
        if (!ours_open_and_edit()) state.SkipWithError("the open or the conversion failed");
}

void BM_Pillow_OpenLoad(benchmark::State& state) {
    PyObject* name = PyUnicode_FromString(path.c_str());
    pillow_bytes = double(heap_count::peak_above([&] { pillow_open_and_load(name); })) / pixels();
    for (auto _ : state)
        if (!pillow_open_and_load(name)) state.SkipWithError("Pillow failed");
    Py_DECREF(name);
}

BENCHMARK(BM_Ours_OpenEditable)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pillow_OpenLoad)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

class Reporter : public MedianConsoleReporter {
  public:
    void print_table() const {
        const RunMedians::Median* a = medians_.find_function("BM_Ours_OpenEditable");
        const RunMedians::Median* b = medians_.find_function("BM_Pillow_OpenLoad");
        if (!a || !b) return;
        std::printf("\n%d x %d GIF: CPU ms, ours / Pillow, peak heap bytes a pixel\n", kSide,
                    kSide);
        std::printf("%9s %9s %7s %10s %10s\n", "ours", "Pillow", "ratio", "ours B/px",
                    "Pillow B/px");
        std::printf("%9.1f %9.1f %7.2f %10.2f %10.2f\n", a->cpu_seconds * 1e3, b->cpu_seconds * 1e3,
                    a->cpu_seconds / b->cpu_seconds, ours_bytes, pillow_bytes);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (!start_pillow()) return 1;
    path = picture_path();
    if (!write_picture(path)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s: %ju bytes\n", path.c_str(), std::uintmax_t(std::filesystem::file_size(path)));
    print_load("before");
    Reporter reporter;
    const bool ran = run_benchmarks(argc, argv, reporter);
    std::filesystem::remove(path);
    if (!ran) return 1;
    reporter.print_table();
    print_load("after");
    benchmark::Shutdown();
    return 0;
}
