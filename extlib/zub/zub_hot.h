#pragma once
// The hot loops of the blurs are built for AVX2 as well, where the processor has it: the
// same operations in the same order on more lanes at once, so the bytes are the same.
// A ThreadSanitizer build keeps the baseline alone (its runtime starts after the choice).

#if defined(__SANITIZE_THREAD__)
#define ZUB_HOT
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZUB_HOT
#endif
#endif
#ifndef ZUB_HOT
#define ZUB_HOT __attribute__((target_clones("avx2", "default")))
#endif
