#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <vector>

#include "platform/messages/window_timers.h"

using namespace platform;

namespace {

/// Runs the event loop until `done` holds, or gives up after a generous while.
template <class Done> void run_until(Done done) {
    QEventLoop loop;
    QTimer poll, guard;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(1);
    guard.start(5000);
    loop.exec();
}

} // namespace

TEST(WindowTimers, IdsIntervalsAndKilling) {
    std::vector<uint32_t> fired;
    WindowTimers timers([&](uint32_t id) { fired.push_back(id); });
    EXPECT_EQ(timers.SetTimer(6029, 0), 6029u);
    EXPECT_EQ(timers.interval(6029), 10); // 0 becomes 10 ms
    EXPECT_EQ(timers.SetTimer(1, 20), 1u);
    EXPECT_EQ(timers.SetTimer(1, 700), 1u); // the same id restarts with the new interval
    EXPECT_EQ(timers.interval(1), 700);
    EXPECT_EQ(timers.interval(2), -1);

    run_until([&] { return fired.size() >= 3; });
    ASSERT_GE(fired.size(), 3u);
    EXPECT_EQ(fired[0], 6029u); // repeats until killed
    EXPECT_EQ(fired[2], 6029u);

    EXPECT_TRUE(timers.KillTimer(6029));
    EXPECT_FALSE(timers.KillTimer(6029));
    EXPECT_TRUE(timers.KillTimer(1));
}

TEST(WindowTimers, TheHandlerMayKillAndSetTimers) {
    std::vector<uint32_t> fired;
    WindowTimers* self = nullptr;
    WindowTimers timers([&](uint32_t id) {
        fired.push_back(id);
        self->KillTimer(id); // one-shot, as the dialogs' refresh timers are
        if (id == 400) self->SetTimer(401, 0);
    });
    self = &timers;
    timers.SetTimer(400, 0);
    run_until([&] { return fired.size() >= 2; });
    QEventLoop wait;
    QTimer::singleShot(40, &wait, &QEventLoop::quit); // long enough for stray repeats
    wait.exec();
    EXPECT_EQ(fired, (std::vector<uint32_t>{400, 401}));
    EXPECT_EQ(timers.interval(400), -1);
}
