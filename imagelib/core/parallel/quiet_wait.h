#pragma once
// How the OpenMP runtime's idle threads wait. By default they spin for a while after every
// loop, holding cores that the caller's next step and other processes need: on a busy
// desktop a short step (a canvas drag) then takes many times longer than on one thread, and
// a loop of a few milliseconds costs several times its CPU. A passive wait puts them to
// sleep at once. GCC's runtime reads its wait from the environment once, in its own
// constructor; no call changes it afterwards.
//
// The library's default is the passive wait: a small library of its own (quor105_wait,
// installed beside the image library, which needs it) sets OMP_WAIT_POLICY=passive when it
// is loaded, unless the environment chose the wait, and the dynamic linker runs that before
// GCC's runtime starts whenever the image library is what brings the runtime into the
// process. Another library that needs GCC's runtime and is loaded later starts the runtime
// first (Debian's Qt 6 Core does, through libb2): a program with such a library calls
// dChooseQuietThreadWait first in main. The variable stays set, so the programs a process
// starts wait passively too.

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// Whether the environment the process started with chose the runtime's wait:
/// OMP_WAIT_POLICY, or one of the runtimes' own variables GOMP_SPINCOUNT, KMP_BLOCKTIME and
/// KMP_LIBRARY, was set before the library set its own default.
bool dThreadWaitChosen();

/// The first call of main of a program whose other libraries may start the runtime before
/// the library's default is set: unless the environment the process started with chose the
/// wait, runs the program's image anew with the same arguments and OMP_WAIT_POLICY=passive
/// (the call does not return then). Returns when the wait was chosen already, or when the
/// variable or the new image could not be had (the program then goes on with the runtime's
/// default wait).
void dChooseQuietThreadWait(char** argv);

QUOR_API_END
