/*
 * Runs the armed callback from a single-shot Qt timer, turning each absolute deadline into a wait,
 * zero once it has passed.
 */
#include "animator/views/anm_player_clock.h"

#include <algorithm>

AnmSteadyClock::AnmSteadyClock() {
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_fire) m_fire();
    });
}

void AnmSteadyClock::Arm(int64_t deadline, std::function<void()> fire) {
    m_fire = std::move(fire);
    m_timer.start(int(std::max<int64_t>(0, deadline - Now())));
}
