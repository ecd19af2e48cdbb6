#pragma once
// Records, while it lives, what the library's loops decided and did: each loop's plan and
// every band it handed out, with the thread slot that ran it. Tests check through it how an
// operation cuts and shares its work, which the code decides, instead of how the scheduler
// happened to run the threads, which it does not. One caller thread at a time: the bands
// belong to the loop planned last.

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <mutex>
#include <vector>

#include "core/parallel/band_loop.h"

/// One loop as the watch saw it.
struct WatchedLoop {
    dRowBandPlan plan{};
    std::vector<int> visits;        // how many bands covered each unit
    int bands = 0;                  // bands handed out
    bool slot_outside_team = false; // a band ran on a slot the plan has not
    int64_t resident_at_plan = 0;   // the process's resident bytes when the loop started

    /// Every unit was done by exactly one band.
    bool every_unit_once() const {
        for (int v : visits)
            if (v != 1) return false;
        return true;
    }
};

/// The process's resident memory in bytes (/proc/self/statm), 0 where unknown.
inline int64_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * sysconf(_SC_PAGESIZE);
}

class RowBandRecorder {
  public:
    RowBandRecorder() { dWatchRowBands(&watch_); }
    ~RowBandRecorder() { dWatchRowBands(nullptr); }
    RowBandRecorder(const RowBandRecorder&) = delete;
    RowBandRecorder& operator=(const RowBandRecorder&) = delete;

    /// The loops so far, in the order they started.
    std::vector<WatchedLoop> loops() {
        std::lock_guard guard(lock_);
        return loops_;
    }
    void clear() {
        std::lock_guard guard(lock_);
        loops_.clear();
    }

  private:
    static void planned(void* self, const dRowBandPlan& plan) {
        auto* recorder = static_cast<RowBandRecorder*>(self);
        WatchedLoop loop;
        loop.plan = plan;
        loop.visits.assign(size_t(plan.units > 0 ? plan.units : 0), 0);
        loop.resident_at_plan = resident_bytes();
        std::lock_guard guard(recorder->lock_);
        recorder->loops_.push_back(std::move(loop));
    }
    static void band(void* self, int slot, int first, int end) {
        auto* recorder = static_cast<RowBandRecorder*>(self);
        std::lock_guard guard(recorder->lock_);
        WatchedLoop& loop = recorder->loops_.back();
        ++loop.bands;
        loop.slot_outside_team |= slot < 0 || slot >= loop.plan.threads;
        for (int unit = first; unit < end; ++unit)
            ++loop.visits[size_t(unit)];
    }

    std::mutex lock_;
    std::vector<WatchedLoop> loops_;
    const dRowBandWatch watch_{&RowBandRecorder::planned, &RowBandRecorder::band, this};
};
