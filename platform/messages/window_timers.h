#pragma once
// Timers by id for one window: setting a timer with an id that runs already restarts it
// with the new interval, and every expiry calls the window's timer handler with the id
// until the timer is killed, then asks for an idle pass (idle_updates.h). An interval of 0
// runs every 10 ms.

#include <QBasicTimer>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace platform {

class WindowTimers : public QObject {
  public:
    using Handler = std::function<void(uint32_t id)>;

    /// The shortest interval; 0 is raised to it.
    static constexpr uint32_t kMinimumInterval = 10;

    explicit WindowTimers(Handler on_timer, QObject* parent = nullptr)
        : QObject(parent), on_timer_(std::move(on_timer)) {}

    /// Starts or restarts the timer `id`; returns the id.
    uint32_t SetTimer(uint32_t id, uint32_t interval_ms);
    /// Stops the timer `id`; false when no such timer runs. Safe inside the handler.
    bool KillTimer(uint32_t id);

    /// The interval of a running timer in ms, or -1.
    int64_t interval(uint32_t id) const;

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    struct Timer {
        QBasicTimer timer;
        uint32_t interval = 0;
    };
    Handler on_timer_;
    std::map<uint32_t, std::unique_ptr<Timer>> timers_;
};

} // namespace platform
