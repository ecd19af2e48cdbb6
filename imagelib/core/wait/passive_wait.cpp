// The library's own default wait of the OpenMP runtime's idle threads: passive, set before
// the runtime reads its settings (see core/parallel/quiet_wait.h). This is a shared library
// of its own that needs nothing: a library's constructors run after those of the libraries
// it needs, and of libraries loaded side by side the one loaded later runs first. The image
// library needs this one after the runtime, so the dynamic linker loads it after the runtime
// and runs its constructor first, unless a library loaded later needs the runtime too.

#include <cstdlib>

namespace {

// The standard variable and the runtimes' own ones (GCC's, LLVM's and Intel's) that set
// how long idle threads spin.
constexpr const char* kWaitVariables[] = {"OMP_WAIT_POLICY", "GOMP_SPINCOUNT", "KMP_BLOCKTIME",
                                          "KMP_LIBRARY"};

bool environment_chose = false;

bool wait_variable_set() {
    for (const char* name : kWaitVariables)
        if (std::getenv(name)) return true;
    return false;
}

/// Sets OMP_WAIT_POLICY=passive when the environment the process started with chose no
/// wait. GCC's runtime reads it in its own constructor, LLVM's at its first loop.
__attribute__((constructor)) void choose_passive_wait() {
    environment_chose = wait_variable_set();
    if (!environment_chose) setenv("OMP_WAIT_POLICY", "passive", 0);
}

} // namespace

/// Whether the environment the process started with chose the wait, before the default.
extern "C" __attribute__((visibility("default"))) bool quor_thread_wait_chosen() {
    return environment_chose;
}
