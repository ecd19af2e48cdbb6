#pragma once
// The classic C run-time random generator, reproduced so that effects which depend on its
// sequence (dissolve) give the same pixels on every platform.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

/// Seeds the generator of the calling thread.
void dSrand(uint32_t seed);

/// The next number of the calling thread's generator, 0 .. 32767:
/// state = state x 214013 + 2531011 (mod 2^32), result = bits 16 to 30 of the new state.
int dRand();

/// The state of the calling thread's generator (what dSrand sets), for work that shares its
/// sequence out over threads.
uint32_t dRandState();

/// The state `steps` numbers after `state` (the generator's step applied that many times).
uint32_t dRandAdvance(uint32_t state, uint64_t steps);

/// The generator's sequence from a given state, as dRand draws it: a share of the sequence
/// drawn on another thread (from a state dRandAdvance gives).
class dRandSequence {
  public:
    explicit dRandSequence(uint32_t state) : state_(state) {}
    int operator()() {
        state_ = state_ * 214013u + 2531011u;
        return int((state_ >> 16) & 0x7FFF);
    }

  private:
    uint32_t state_;
};

/// Seeds the calling thread's generator with the current calendar time in seconds, as the
/// operations that reseed before use do.
void dSrandTime();

/// Makes dSrandTime seed with a fixed value instead of the clock (tests that replay a
/// sequence); a negative value restores the clock.
void dFixTimeSeed(long long seed);

QUOR_API_END
