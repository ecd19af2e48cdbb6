#pragma once
// Spreading a transition's duration over its frames as whole hundredths of a second.

#include <vector>

/// The delays, in hundredths, of `count` frames that together last `seconds`: the
/// remainder of the division is spread evenly, every k-th frame getting one hundredth more
/// (or, when most frames need one more, every j-th frame getting one less). Empty for a
/// count below 1.
std::vector<int> TransitionDelays(int count, int seconds);
