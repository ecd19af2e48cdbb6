#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include "platform/idle_updates.h"

using namespace platform;

namespace {

/// Runs the event loop for `ms` milliseconds.
void spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

TEST(IdleUpdates, APassThatWakesTheLoopDoesNotFeedItself) {
    // On a window system, touching a window in a pass sends an event back that wakes the
    // loop; a pass run on every wake-up then ran without end.
    QObject owner, target;
    int passes = 0;
    OnIdleUpdate(&owner, [&] {
        ++passes;
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    });
    RequestIdleUpdate();
    spin(300);
    // The asked-for pass, and at most one of the active application's few per second.
    EXPECT_GE(passes, 1);
    EXPECT_LE(passes, 3);
}

TEST(IdleUpdates, UserInputAndRequestsRunOnePassEach) {
    QObject owner;
    int passes = 0;
    OnIdleUpdate(&owner, [&] { ++passes; });
    QCoreApplication::processEvents();
    passes = 0;
    RequestIdleUpdate();
    RequestIdleUpdate();
    QCoreApplication::processEvents();
    EXPECT_EQ(passes, 1);

    QWidget widget;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&widget, &press);
    QCoreApplication::processEvents();
    EXPECT_EQ(passes, 2);
}

TEST(IdleUpdates, APassEndsWithItsOwner) {
    int passes = 0;
    {
        QObject owner;
        OnIdleUpdate(&owner, [&] { ++passes; });
        RunIdleUpdate();
    }
    RunIdleUpdate();
    EXPECT_EQ(passes, 1);
}
