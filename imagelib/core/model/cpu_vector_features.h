#pragma once
// The processor's vector units, asked once: the kernels with an AVX2 form choose it through
// this query. It stays inside the library (the public processor test is cpu_features.h).

/// Whether the processor runs AVX2 instructions; the first call asks, later calls answer
/// from the cached result. Always false off x86.
bool dHaveAvx2();
