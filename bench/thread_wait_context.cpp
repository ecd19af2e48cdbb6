// Linked into every benchmark program: the context printed before the figures names the
// wait the OpenMP runtime's idle threads ran with, as the runtime reports it.

#include <benchmark/benchmark.h>

#include "thread_wait.h"

namespace {

// The runtime has loaded by now: the program's own initialisers run after those of the
// libraries it needs.
const bool thread_wait_noted = [] {
    benchmark::AddCustomContext("thread wait", runtime_thread_wait());
    return true;
}();

} // namespace
