#include "zub/zub_job.h"

namespace zub {

Progress::Progress(const ZUB_Progress* record, int id) {
    if (record) callback_ = record->callback, user_ = record->user;
    data_.id = id;
}

bool Progress::begin(int total) {
    data_.total = total;
    data_.current = 0;
    return report();
}

bool Progress::step() {
    ++data_.current;
    return report();
}

bool Progress::report() {
    if (stopped_) return false;
    if (callback_ && callback_(&data_, user_) == 0) stopped_ = true;
    return !stopped_;
}

} // namespace zub
