/*
 * Reports an operation's progress through a monitor callback and hands the callback's int answer
 * back to the operation. report() calls the pointer unchecked, so every caller tests callback_
 * first and answers 1 without one. dSubRangeMonitor is itself such a callback, rescaling a stage's
 * record for its parent's monitor.
 */
#include "core/model/progress.h"

#include "core/io/input_data.h"

dProgress::dProgress(int id, int total, const dMonitorArg* monitor) {
    record_.id = id;
    record_.total = total;
    attach(monitor);
}

void dProgress::attach(const dMonitorArg* monitor) {
    callback_ = monitor ? monitor->callback : nullptr;
    user_ = monitor ? monitor->user : nullptr;
}

void dProgress::begin() {
    // The callback's answer is dropped here, so a cancel can take effect only from the next report
    // on.
    if (!callback_) return;
    record_.current = 0;
    report();
}

int dProgress::step() {
    if (!callback_) return 1;
    record_.current += 1;
    return report();
}

int dProgress::set_position(int n) {
    if (!callback_) return 1;
    record_.current = n;
    return report();
}

int dProgress::finish() {
    if (!callback_) return 1;
    record_.current = record_.total;
    return report();
}

dStreamProgress::dStreamProgress(int id, int total, InputData* stream, long start,
                                 const dMonitorArg* monitor)
    : dProgress(id, total, monitor), stream_(stream), start_(start) {}

int dStreamProgress::step() {
    long position = stream_->tell();
    if (!callback_) return 1;
    record_.current = int(position - start_);
    return report();
}

int dSubRangeMonitor(const dMonitorCallData* data, void* user) {
    const auto* sub = static_cast<const dSubRange*>(user);
    if (!data || !sub || !sub->parent || !sub->parent->callback) return 1;
    // A stage without a total has made no measurable progress: report the slice's start
    // rather than divide by zero.
    long long done = 0;
    // Widened before multiplying, so current * range cannot overflow int. With current 50 of 200,
    // range 40 and offset 30, done is 10 and the parent sees 40.
    if (data->total > 0) done = static_cast<long long>(data->current) * sub->range / data->total;
    dMonitorCallData mapped;
    mapped.id = sub->id;
    mapped.total = sub->total;
    mapped.current = static_cast<int>(done + sub->offset);
    return sub->parent->callback(&mapped, sub->parent->user);
}
