#pragma once
// How the OpenMP runtime's idle threads wait. By default they spin for a while after every
// loop, holding cores that the caller's next step and other processes need: on a busy
// desktop a short step (a canvas drag) then takes many times longer than on one thread. A
// passive wait puts them to sleep at once. GCC's runtime reads its wait policy from the
// environment once, when it is loaded, before main runs: a program chooses the wait by
// running its image again with the variable set, before it does anything else.

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// Whether the environment chooses the runtime's wait already: OMP_WAIT_POLICY, or one of
/// the runtimes' own variables GOMP_SPINCOUNT, KMP_BLOCKTIME and KMP_LIBRARY, is set.
bool dThreadWaitChosen();

/// The first call of main: unless the environment chooses the wait already, sets
/// OMP_WAIT_POLICY=passive and runs the program's image anew with the same arguments (the
/// call does not return then). Returns when the wait was chosen already, or when the
/// variable or the new image could not be had (the program then goes on with the
/// runtime's default wait).
void dChooseQuietThreadWait(char** argv);

QUOR_API_END
