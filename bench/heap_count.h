#pragma once
// The heap a benchmark program holds and its peak: malloc and its kin wrap glibc's, so that
// the library's, Python's and Pillow's blocks all count. A program includes this in one
// file only, as it defines malloc.

#include <malloc.h>

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace heap_count {

inline std::atomic<long long> held{0}, peak{0};

inline void* counted(void* block) {
    if (block) {
        const long long now = held += (long long)malloc_usable_size(block);
        long long top = peak.load();
        while (now > top && !peak.compare_exchange_weak(top, now)) {
        }
    }
    return block;
}

inline void uncount(void* block) {
    if (block) held -= (long long)malloc_usable_size(block);
}

/// The most bytes held above what was held before while run() runs once.
template <class Run> long long peak_above(Run run) {
    peak = held.load();
    const long long before = held.load();
    run();
    return peak.load() - before;
}

} // namespace heap_count

extern "C" {
void* malloc(size_t n) {
    return heap_count::counted(__libc_malloc(n));
}
void* calloc(size_t n, size_t size) {
    return heap_count::counted(__libc_calloc(n, size));
}
void* realloc(void* block, size_t n) {
    const long long before = block ? (long long)malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, n);
    if (moved || n == 0) {
        heap_count::held -= before;
        heap_count::counted(moved);
    }
    return moved;
}
void free(void* block) {
    heap_count::uncount(block);
    __libc_free(block);
}
void* memalign(size_t alignment, size_t n) {
    return heap_count::counted(__libc_memalign(alignment, n));
}
void* aligned_alloc(size_t alignment, size_t n) {
    return heap_count::counted(__libc_memalign(alignment, n));
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    void* block = heap_count::counted(__libc_memalign(alignment, n));
    if (!block) return 12; // ENOMEM
    *out = block;
    return 0;
}
}
