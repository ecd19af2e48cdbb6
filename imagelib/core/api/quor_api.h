#pragma once
// The exported interface of the image library. The library is built with hidden
// visibility; every public header wraps its declarations in QUOR_API_BEGIN and
// QUOR_API_END, so exactly what those headers declare is exported from the shared library
// and the rest stays inside it. Helpers the library's parts share, which no caller is given,
// are declared in headers of their own that no public header includes.

#define QUOR_API_BEGIN _Pragma("GCC visibility push(default)")
#define QUOR_API_END _Pragma("GCC visibility pop")
