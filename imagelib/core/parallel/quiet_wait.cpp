#include "core/parallel/quiet_wait.h"

#include <cstdlib>

#include <unistd.h>

namespace {

// The standard variable and the runtimes' own ones (GCC's, LLVM's and Intel's) that set
// how long idle threads spin.
constexpr const char* kWaitVariables[] = {"OMP_WAIT_POLICY", "GOMP_SPINCOUNT", "KMP_BLOCKTIME",
                                          "KMP_LIBRARY"};

} // namespace

bool dThreadWaitChosen() {
    for (const char* name : kWaitVariables)
        if (std::getenv(name)) return true;
    return false;
}

void dChooseQuietThreadWait(char** argv) {
    if (dThreadWaitChosen() || !argv || !argv[0]) return;
    // The new image finds the variable set and goes on; were it not set, it would not
    // run anew again.
    if (setenv("OMP_WAIT_POLICY", "passive", 0) != 0) return;
    execv("/proc/self/exe", argv);
}
