#include "platform/messages/window_timers.h"

#include <QTimerEvent>

#include <algorithm>
#include <climits>

#include "platform/idle/idle_updates.h"

namespace platform {

uint32_t WindowTimers::SetTimer(uint32_t id, uint32_t interval_ms) {
    const uint32_t interval = std::clamp<uint32_t>(interval_ms, kMinimumInterval, INT_MAX);
    auto& slot = timers_[id];
    if (!slot) slot = std::make_unique<Timer>();
    slot->interval = interval;
    slot->timer.start(int(interval), this);
    return id;
}

bool WindowTimers::KillTimer(uint32_t id) {
    auto found = timers_.find(id);
    if (found == timers_.end()) return false;
    found->second->timer.stop();
    timers_.erase(found);
    return true;
}

int64_t WindowTimers::interval(uint32_t id) const {
    auto found = timers_.find(id);
    return found == timers_.end() ? -1 : int64_t(found->second->interval);
}

void WindowTimers::timerEvent(QTimerEvent* event) {
    for (const auto& [id, slot] : timers_)
        if (slot->timer.timerId() == event->timerId()) {
            // The handler may set or kill timers, so nothing of the map is used after it.
            const uint32_t fired = id;
            on_timer_(fired);
            RequestIdleUpdate(); // what the timer changed shows in the commands' states
            return;
        }
    QObject::timerEvent(event);
}

} // namespace platform
