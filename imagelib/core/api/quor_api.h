#pragma once
// The exported interface of the image library. The library is built with hidden
// visibility; every public header wraps its declarations in QUOR_API_BEGIN and
// QUOR_API_END, so exactly what those headers declare is exported from the shared library
// and the rest stays inside it.

#define QUOR_API_BEGIN _Pragma("GCC visibility push(default)")
#define QUOR_API_END _Pragma("GCC visibility pop")
/// Inside a public header, declarations between these stay inside the library: helpers its
/// own parts share, which no caller is given.
#define QUOR_INTERNAL_BEGIN _Pragma("GCC visibility push(hidden)")
#define QUOR_INTERNAL_END _Pragma("GCC visibility pop")
