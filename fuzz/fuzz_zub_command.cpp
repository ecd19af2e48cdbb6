// libzub's command texts on arbitrary bytes, through its entry point on a small image with
// two sources: every text either runs or fails with one of the library's results, never
// reading or writing outside the images, and a text that runs gives the same pixels twice.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zub/zub.h"

namespace {

constexpr int kWidth = 7;
constexpr int kHeight = 5;

std::vector<uint8_t> pattern(int seed) {
    std::vector<uint8_t> bytes(kWidth * kHeight * 4);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = uint8_t(k * 37 + seed);
    return bytes;
}

int keep_going(const ZUB_CallData* data, void*) {
    return data->current >= 0 && data->current <= data->total;
}

int run(const char* text, std::vector<uint8_t>& out) {
    static const std::vector<uint8_t> first = pattern(3), second = pattern(101);
    const unsigned char* planes[2] = {first.data(), second.data()};
    const ZUB_Progress progress{keep_going, nullptr};
    return ZUB_EffectBySize(text, planes, kWidth, kHeight, out.data(), kWidth, kHeight, &progress);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // The text ends at its first NUL, as a C caller's would.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> a(kWidth * kHeight * 4), b(kWidth * kHeight * 4);
    const int rc = run(text.c_str(), a);
    if (rc < ZUB_OK || rc > ZUB_ERROR_CANCELLED) __builtin_trap();
    if (rc == ZUB_OK && (run(text.c_str(), b) != ZUB_OK || a != b)) __builtin_trap();
    return 0;
}
