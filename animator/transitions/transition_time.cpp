/*
 * Splits a duration into whole hundredths of a second per frame, spreading the remainder evenly
 * instead of piling it onto the last frames.
 */
#include "animator/transitions/transition_time.h"

#include <cstddef>

std::vector<int> TransitionDelays(int count, int seconds) {
    std::vector<int> delays;
    if (count < 1) return delays;
    const int total = seconds * 100;
    const int base = total / count;
    int rest = total % count;
    delays.assign(std::size_t(count), base);
    if (rest == 0) return delays;
    // 7 frames in 1 second: base 14, rest 2, k 3, so frames 3 and 6 get 15.
    const int k = count / rest;
    int counter = 1;
    if (k > 1) {
        for (int& delay : delays) {
            if (rest > 0 && counter == k) {
                delay = base + 1;
                counter = 1;
                --rest;
            } else {
                ++counter;
            }
        }
        return delays;
    }
    // Most frames need the extra hundredth: every j-th frame goes without.
    int plain = count - rest;
    // 6 frames in 1 second: rest 4, plain 2, j 3, giving 17, 17, 16, 17, 17, 16.
    const int j = count / plain;
    for (int& delay : delays) {
        if (rest == 0 || counter == j) {
            delay = base;
            if (plain > 0) --plain;
            counter = 1;
        } else {
            delay = base + 1;
            --rest;
            if (plain > 0) ++counter;
        }
    }
    return delays;
}
