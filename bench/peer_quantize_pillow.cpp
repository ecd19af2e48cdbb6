// Reducing the same 1000 x 1000 photo-like picture to 256 colours with Floyd-Steinberg
// error diffusion beside Pillow, one thread each, timed by the process's CPU: ours makes
// the octree palette and diffuses onto it (dDitherImage); Pillow makes its fast octree
// palette (Image.quantize, method FASTOCTREE) and remaps the picture onto it with its
// Floyd-Steinberg dither (Image.quantize with that palette), through the Python
// interpreter embedded here. Pillow gets the pixels as an RGB picture made once before
// timing. After the runs the program prints each one's time, the ratio ours / Pillow and
// each result's mean and root mean square error against the original (per channel, on the
// 0..255 scale), with the load before and after.

#include "pillow_script.h"

#include <cstdio>
#include <string>
#include <vector>

#include "bench_defaults.h"
#include "quantize_cases.h"
#include "run_medians.h"

namespace {

using namespace quantize_bench;

// Pillow's side: picture(data) makes the RGB picture, reduce(picture) gives the reduced
// one, result(reduced) its palette and indices as bytes.
PyObject* pillow_picture = nullptr;
PyObject* pillow_reduce = nullptr;
PyObject* pillow_result = nullptr;

bool start_pillow() {
    const std::string size = std::to_string(kSize);
    const std::string code = "from PIL import Image\n"
                             "def picture(data):\n"
                             "    return Image.frombytes('RGB', (" +
                             size + ", " + size +
                             "), data)\n"
                             "def reduce(image):\n"
                             "    palette = image.quantize(256, method=Image.Quantize.FASTOCTREE,\n"
                             "                             dither=Image.Dither.NONE)\n"
                             "    return image.quantize(palette=palette,\n"
                             "                          dither=Image.Dither.FLOYDSTEINBERG)\n"
                             "def result(reduced):\n"
                             "    return bytes(reduced.getpalette()), reduced.tobytes()\n";
    PyObject* globals = run_pillow_script(code.c_str());
    if (!globals) return false;
    pillow_picture = PyDict_GetItemString(globals, "picture");
    pillow_reduce = PyDict_GetItemString(globals, "reduce");
    pillow_result = PyDict_GetItemString(globals, "result");
    return pillow_picture && pillow_reduce && pillow_result;
}

/// The source as Pillow's RGB picture, or null.
PyObject* pillow_source() {
    std::vector<char> rgb(size_t(kSize) * kSize * 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t p = source().pixels(y)[x];
            char* o = &rgb[(size_t(y) * kSize + size_t(x)) * 3];
            o[0] = char(p >> 16), o[1] = char(p >> 8), o[2] = char(p);
        }
    PyObject* bytes = PyBytes_FromStringAndSize(rgb.data(), Py_ssize_t(rgb.size()));
    PyObject* image = PyObject_CallOneArg(pillow_picture, bytes);
    Py_DECREF(bytes);
    if (!image) PyErr_Print();
    return image;
}

/// The error of Pillow's reduced picture against the original.
bool measure_pillow(PyObject* reduced) {
    PyObject* pair = PyObject_CallOneArg(pillow_result, reduced);
    if (!pair) {
        PyErr_Print();
        return false;
    }
    const auto* palette =
        reinterpret_cast<const unsigned char*>(PyBytes_AsString(PyTuple_GetItem(pair, 0)));
    const auto* indices =
        reinterpret_cast<const unsigned char*>(PyBytes_AsString(PyTuple_GetItem(pair, 1)));
    errors()["Pillow"] = measure(source(), [&](int x, int y) {
        const unsigned char* e = palette + 3 * indices[size_t(y) * kSize + size_t(x)];
        return uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2];
    });
    Py_DECREF(pair);
    return true;
}

void BM_Ours_Reduce256(benchmark::State& state) {
    dDitherArg arg;
    arg.max_colors = 256;
    arg.method = dFloydSteinbergMethod;
    dPseudoImage dst;
    dst.set_dimension(kSize, kSize, nullptr);
    dSetThreadCount(1);
    for (auto _ : state)
        if (dDitherImage(&dst, &source(), &arg) != 0) state.SkipWithError("the reduction failed");
    dSetThreadCount(0);
    errors()["Ours"] = measure_palette(source(), dst);
}

void BM_Pillow_Reduce256(benchmark::State& state) {
    PyObject* image = pillow_source();
    if (!image) return state.SkipWithError("Pillow failed");
    PyObject* reduced = nullptr;
    for (auto _ : state) {
        Py_XDECREF(reduced);
        reduced = PyObject_CallOneArg(pillow_reduce, image);
        if (!reduced) {
            PyErr_Print();
            state.SkipWithError("Pillow failed");
            break;
        }
    }
    if (reduced && !measure_pillow(reduced)) state.SkipWithError("Pillow's result unread");
    Py_XDECREF(reduced);
    Py_DECREF(image);
}

BENCHMARK(BM_Ours_Reduce256)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pillow_Reduce256)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

class Reporter : public MedianConsoleReporter {
  public:
    void print_table() const {
        const RunMedians::Median* a = medians_.find_function("BM_Ours_Reduce256");
        const RunMedians::Median* b = medians_.find_function("BM_Pillow_Reduce256");
        if (!a || !b) return;
        std::printf("\n%-10s %9s %9s %7s\n", "case", "ours ms", "Pillow ms", "ratio");
        std::printf("%-10s %9.2f %9.2f %7.2f\n", "Reduce256", a->cpu_seconds * 1e3,
                    b->cpu_seconds * 1e3, a->cpu_seconds / b->cpu_seconds);
        std::printf("\nerror against the original   mean    rms\n");
        for (const auto& [who, e] : errors())
            std::printf("%-27s %6.2f %6.2f\n", who.c_str(), e.mean, e.rms);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (!start_pillow()) return 1;
    print_load("before");
    source();
    Reporter reporter;
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    reporter.print_table();
    print_load("after");
    benchmark::Shutdown();
    return 0;
}
