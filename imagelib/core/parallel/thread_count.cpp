#include "core/parallel/thread_count.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// More threads than this gains nothing on row bands and only costs start-up.
constexpr int max_threads = 256;

std::atomic<int> set_count{0};

int processor_count() {
#ifdef _OPENMP
    // The processors of this process's affinity mask: under taskset -c N it is 1.
    return omp_get_num_procs();
#else
    return 1;
#endif
}

/// "QUOR_THREADS" as a count, or 0 when it is unset or not a count from 1 to max_threads.
int environment_count() {
    const char* text = std::getenv("QUOR_THREADS");
    if (!text || !*text) return 0;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno || *end || value < 1 || value > max_threads) return 0;
    return int(value);
}

} // namespace

void dSetThreadCount(int count) {
    set_count.store(count > 0 ? (count < max_threads ? count : max_threads) : 0,
                    std::memory_order_relaxed);
}

int dThreadCount() {
    if (int count = set_count.load(std::memory_order_relaxed)) return count;
    if (int count = environment_count()) return count;
    int count = processor_count();
    return count < 1 ? 1 : (count < max_threads ? count : max_threads);
}
