/*
 * Caches the compiler's AVX2 test in a function-local static, initialised thread-safely.
 */
#include "core/model/cpu_vector_features.h"

bool dHaveAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
#else
    return false;
#endif
}
