/*
 * Counts finished units and passes each new count to an optional callback, whose zero answer
 * latches a stop.
 */
#include "zub/zub_job.h"

#include <algorithm>
#include <climits>

namespace zub {

Progress::Progress(const ZUB_Progress* record, int id) {
    if (record) callback_ = record->callback, user_ = record->user;
    data_.id = id;
}

bool Progress::begin(long long total) {
    total_ = total;
    current_ = 0;
    data_.total = int(std::min<long long>(total, INT_MAX));
    data_.current = 0;
    return report();
}

bool Progress::step() {
    ++current_;
    // Larger totals are scaled to fit an int: unit 2^31 of 2^32 reports 1073741823.
    data_.current =
        total_ <= INT_MAX ? int(current_) : int(double(current_) / double(total_) * INT_MAX);
    return report();
}

bool Progress::report() {
    // begin() leaves stopped_ set, so a stopped object never calls back again.
    if (stopped_) return false;
    if (callback_ && callback_(&data_, user_) == 0) stopped_ = true;
    return !stopped_;
}

} // namespace zub
