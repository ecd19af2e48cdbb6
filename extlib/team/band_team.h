#pragma once
// The worker threads that loops over bands of units run on: started when a loop first asks
// for them and kept asleep in the kernel between loops. A loop's caller works its bands
// too, the workers join as the machine runs them, and the loop ends when its last band
// does: a worker that has not yet had a processor by then is not waited for. (The end of
// an OpenMP team waits for every thread of the team: beside a busy program on every core,
// Remove Stain's team ended 1.1 ms after its last band, 4.7 ms into the loop, and its last
// thread first ran 3.6 ms in.) The image library's row-band loop and libzub's loops run
// here; each library that links this one has workers of its own.

namespace team {

/// A band body: units [first, end) on the thread numbered slot (0 .. the loop's thread
/// count - 1; the calling thread is 0).
using BandFn = void (*)(void* context, int slot, int first, int end);

/// The calling thread's report of the units settled so far (whose bands ran, or were
/// dropped after a stop), made between its bands, as other threads' bands end and once at
/// the end with every unit; false stops the loop.
using SettledFn = bool (*)(void* context, int settled);

/// Runs fn over bands of `band` units that cover [0, units) once each, on the calling thread
/// (slot 0) and up to threads - 1 workers (slots 1 .. threads - 1, one thread each), bands
/// handed out in order. A false report stops every band before its next band starts and
/// makes the call return false. Returns once no band runs any more.
bool run_bands(int units, int band, int threads, BandFn fn, void* context, SettledFn settled,
               void* settled_context);

/// Whether the calling thread is within a band of a loop of this library's copy (a loop in
/// a band runs plain).
bool inside_band();

} // namespace team
