#include "core/parallel/quiet_wait.h"

#include <cstdlib>

#include <unistd.h>

// The library's wait (core/wait) records what the environment chose before it set its own
// default. The library needs it after the OpenMP runtime, so that the dynamic linker starts
// it first; it is linked with the library, never through this folder, which would have the
// programs need it before the runtime.
extern "C" bool quor_thread_wait_chosen();

bool dThreadWaitChosen() {
    return quor_thread_wait_chosen();
}

void dChooseQuietThreadWait(char** argv) {
    if (dThreadWaitChosen() || !argv || !argv[0]) return;
    // The new image starts with the variable set and goes on; were it not set, it would
    // not run anew again.
    if (setenv("OMP_WAIT_POLICY", "passive", 0) != 0) return;
    execv("/proc/self/exe", argv);
}
