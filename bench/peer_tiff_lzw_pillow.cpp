// Reading the 4000 x 3000 RGB TIFF of LZW strips with the horizontal predictor (libtiff's
// file of peer_tiff_lzw's image) beside Pillow, one thread each, timed by the clock and by
// the process's CPU: ours opens the bytes as the library's picture reader does
// (dTIFImageFile: the picture of 4-byte pixels); Pillow opens the bytes and loads them (an
// RGB picture), through the Python interpreter embedded here. After the runs the program
// prints each one's time and the ratio ours / Pillow, with the load before and after.
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 build/bench/peer_tiff_lzw_pillow

#include "pillow_script.h"

#include <vector>

#include "peer_ratio_reporter.h"
#include "quor105.h"
#include "tiff_lzw_cases.h"

namespace {

using namespace tiff_lzw_bench;

// Pillow's open and load of a picture's bytes.
PyObject* pillow_decoder = nullptr;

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
        if (!pillow_decode(pillow_decoder, bytes)) state.SkipWithError("Pillow failed");
    Py_DECREF(bytes);
}

BENCHMARK(BM_Ours_Read)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pillow_Read)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    pillow_decoder = start_pillow_decode();
    if (!pillow_decoder) return 1;
    print_load("before");
    const int result = RunWithPeerRatios(argc, argv, "Pillow", {"Read"});
    print_load("after");
    return result;
}
