#pragma once
// Some tests watch or fail calls into the C library (fsync, rename, open, malloc) by
// defining them in the test program, which then answers every caller in the process and
// passes the call on. A sanitizer runtime defines the same functions for its own checks, so
// under one those tests are skipped and their stand-ins left out.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUOR_INTERPOSE_LIBC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define QUOR_INTERPOSE_LIBC 0
#endif
#endif
#ifndef QUOR_INTERPOSE_LIBC
#define QUOR_INTERPOSE_LIBC 1
#endif
