#pragma once
// Hot loops built twice, for AVX2 and for the baseline: the loader chooses one when the
// library is loaded. Both do the same operations in the same order, so their results are
// identical. A ThreadSanitizer build has the baseline alone: the loader makes its choice
// before the sanitizer's runtime has started, and the sanitizer's hooks in it would crash.

#if defined(__SANITIZE_THREAD__)
#define QUOR_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUOR_THREAD_SANITIZER 1
#endif
#endif

#ifdef QUOR_THREAD_SANITIZER
#define QUOR_AVX2_CLONES
#else
#define QUOR_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif
