// Reading the 4000 x 3000 RGB TIFF of LZW strips with the horizontal predictor (libtiff's
// file of peer_tiff_lzw's image) beside Pillow, one thread each, timed by the process's
// CPU: ours opens the bytes as the library's picture reader does (dTIFImageFile: the
// picture of 4-byte pixels); Pillow opens the bytes and loads them (an RGB picture),
// through the Python interpreter embedded here. After the runs the program prints each
// one's time and the ratio ours / Pillow, with the load before and after.
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 build/bench/peer_tiff_lzw_pillow

#include "pillow_script.h"

#include <cstdio>
#include <string>
#include <vector>

#include "bench_defaults.h"
#include "quor105.h"
#include "run_medians.h"
#include "tiff_lzw_cases.h"

namespace {

using namespace tiff_lzw_bench;

// Pillow's side: decode(bytes) opens and loads the picture.
PyObject* pillow_decode = nullptr;

bool start_pillow() {
    PyObject* globals = run_pillow_script("import io\n"
                                          "from PIL import Image\n"
                                          "def decode(data):\n"
                                          "    image = Image.open(io.BytesIO(data))\n"
                                          "    image.load()\n"
                                          "    return image\n");
    if (!globals) return false;
    pillow_decode = PyDict_GetItemString(globals, "decode");
    return pillow_decode != nullptr;
}

bool pillow_read(PyObject* bytes) {
    PyObject* image = PyObject_CallOneArg(pillow_decode, bytes);
    if (!image) {
        PyErr_Print();
        return false;
    }
    Py_DECREF(image);
    return true;
}

bool ours_read(const std::vector<uint8_t>& bytes) {
    dTIFImageFile file;
    return file.read(bytes.data(), int(bytes.size())) > 0 && file.image();
}

void BM_Ours_Read(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = libtiff_file();
    for (auto _ : state)
        if (!ours_read(bytes)) state.SkipWithError("the reader failed");
}

void BM_Pillow_Read(benchmark::State& state) {
    const std::vector<uint8_t>& file = libtiff_file();
    PyObject* bytes = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(file.data()),
                                                Py_ssize_t(file.size()));
    for (auto _ : state)
        if (!pillow_read(bytes)) state.SkipWithError("Pillow failed");
    Py_DECREF(bytes);
}

BENCHMARK(BM_Ours_Read)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pillow_Read)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

class Reporter : public MedianConsoleReporter {
  public:
    void print_table() const {
        const RunMedians::Median* ours = medians_.find_function("BM_Ours_Read");
        const RunMedians::Median* pillow = medians_.find_function("BM_Pillow_Read");
        if (!ours || !pillow) return;
        std::printf("\n%-6s %9s %9s %7s\n", "case", "ours ms", "Pillow ms", "ratio");
        std::printf("%-6s %9.2f %9.2f %7.2f\n", "Read", ours->cpu_seconds * 1e3,
                    pillow->cpu_seconds * 1e3, ours->cpu_seconds / pillow->cpu_seconds);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (!start_pillow()) return 1;
    print_load("before");
    Reporter reporter;
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    reporter.print_table();
    print_load("after");
    benchmark::Shutdown();
    return 0;
}
