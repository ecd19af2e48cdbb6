#pragma once
// How long a test waits for what a program does on its own time (a timer, a queued pass, a
// thread). A wait ends as soon as its condition holds, so the limit costs a passing test
// nothing; it is long because a machine busy with other work can be slow by seconds.

namespace test_support {

inline constexpr int kBusyMachineWaitMs = 60000;

} // namespace test_support
