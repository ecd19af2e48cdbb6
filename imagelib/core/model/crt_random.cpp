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

uint32_t dRandState() {
    return state;
}

uint32_t dRandAdvance(uint32_t from, uint64_t steps) {
    // The step is x -> a x + c; doubling composes it with itself: (a, c) -> (a², a c + c).
    uint32_t a = 214013u, c = 2531011u;
    for (; steps; steps >>= 1) {
        if (steps & 1) from = from * a + c;
        c = a * c + c;
        a *= a;
    }
    return from;
}

void dSrandTime() {
    const long long seed = fixed_seed.load(std::memory_order_relaxed);
    dSrand(seed >= 0 ? uint32_t(seed) : uint32_t(std::time(nullptr)));
}

void dFixTimeSeed(long long seed) {
    fixed_seed.store(seed < 0 ? -1 : seed);
}
