#include "core/model/crt_random.h"

#include <atomic>
#include <ctime>

namespace {

// Each thread has its own sequence, as the run-time library keeps one per thread.
thread_local uint32_t state = 1;
std::atomic<long long> fixed_seed{-1};

} // namespace

void dSrand(uint32_t seed) {
    state = seed;
}

int dRand() {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
}

void dSrandTime() {
    const long long seed = fixed_seed.load(std::memory_order_relaxed);
    dSrand(seed >= 0 ? uint32_t(seed) : uint32_t(std::time(nullptr)));
}

void dFixTimeSeed(long long seed) {
    fixed_seed.store(seed < 0 ? -1 : seed);
}
