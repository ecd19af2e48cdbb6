#pragma once
// The clock the player schedules its frames on. Each frame's deadline is counted from the
// previous frame's deadline on a monotonic clock, so timer latency never adds up over a
// long animation; tests hand the player a clock they advance by hand.

#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <functional>

class AnmPlayerClock {
  public:
    virtual ~AnmPlayerClock() = default;
    /// Milliseconds on a monotonic clock.
    virtual int64_t Now() const = 0;
    /// Calls `fire` once at `deadline` (at once when it has passed), replacing any call
    /// armed before.
    virtual void Arm(int64_t deadline, std::function<void()> fire) = 0;
    virtual void Disarm() = 0;
};

/// The real clock: the steady clock and a precise single-shot Qt timer on the UI thread.
class AnmSteadyClock : public AnmPlayerClock {
  public:
    AnmSteadyClock();
    int64_t Now() const override { return m_elapsed.elapsed(); }
    void Arm(int64_t deadline, std::function<void()> fire) override;
    void Disarm() override { m_timer.stop(); }

  private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::function<void()> m_fire;
};
