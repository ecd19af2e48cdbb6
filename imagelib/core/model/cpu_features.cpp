#include "core/model/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

int processor_has_mmx() {
#if defined(__x86_64__) || defined(__i386__)
    // __get_cpuid checks that CPUID exists and that leaf 1 is within the highest leaf.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
    return (edx >> 23) & 1;
#else
    return 0;
#endif
}

// Written once while the library is loaded, before any export can be called.
const int loaded_mmx_flag = processor_has_mmx();
int forced_mmx_flag = -1;

} // namespace

int dMMXEnabled() {
    return forced_mmx_flag >= 0 ? forced_mmx_flag : loaded_mmx_flag;
}

int dQueryMMX() {
    static const int cached = processor_has_mmx();
    return cached;
}

void dForceMMX(int enabled) {
    forced_mmx_flag = enabled < 0 ? -1 : (enabled ? 1 : 0);
}
