#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QtCore/qtestsupport_core.h>

#include "platform/documents/document.h"
#include "platform/idle/idle_updates.h"
#include "platform/messages/message_bus.h"
#include "platform/messages/window_timers.h"
#include "support/busy_machine.h"

using namespace platform;

namespace {

/// Runs the event loop for `ms` milliseconds.
void spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

/// Handles what is queued now, including the pass it asks for.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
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
    settle();
    passes = 0;
    RequestIdleUpdate();
    // The requested pass comes however late a busy machine runs the loop; one that fed
    // itself would come again within the spin after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return passes > 0; }, test_support::kBusyMachineWaitMs));
    spin(300);
    EXPECT_EQ(passes, 1);
}

TEST(IdleUpdates, TheActiveProgramLeftAloneRunsNoPass) {
    // A program that has nothing to do does nothing: no clock runs passes while it is the
    // active one.
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QGuiApplication::applicationState() == Qt::ApplicationActive &&
                   window.isActiveWindow();
        },
        test_support::kBusyMachineWaitMs));
    QObject owner;
    int passes = 0;
    OnIdleUpdate(&owner, [&] { ++passes; });
    settle(); // the pass the new owner asked for, and those of the activation
    ASSERT_GT(passes, 0);
    passes = 0;
    const uint64_t counted = IdlePassCount();
    spin(700);
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(IdlePassCount(), counted);
}

TEST(IdleUpdates, UserInputAndRequestsRunOnePassEach) {
    QObject owner;
    int passes = 0;
    OnIdleUpdate(&owner, [&] { ++passes; });
    settle();
    passes = 0;
    RequestIdleUpdate();
    RequestIdleUpdate();
    settle();
    EXPECT_EQ(passes, 1);

    QWidget widget;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&widget, &press);
    settle();
    EXPECT_EQ(passes, 2);

    // A pointer that only passes over a window changes nothing the passes show.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
    settle();
    EXPECT_EQ(passes, 2);
}

TEST(IdleUpdates, AnotherWindowBecomingActiveRunsAPass) {
    // The active window routes the commands: their states change with it.
    QWidget first, second;
    first.show();
    first.activateWindow();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return first.isActiveWindow(); }, test_support::kBusyMachineWaitMs));
    QObject owner;
    int passes = 0;
    OnIdleUpdate(&owner, [&] { ++passes; });
    settle();
    passes = 0;
    second.show();
    second.activateWindow();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return second.isActiveWindow(); }, test_support::kBusyMachineWaitMs));
    settle();
    EXPECT_GE(passes, 1);
}

TEST(IdleUpdates, TheProgramReturnedToRunsAPass) {
    // Another program may have changed the clipboard or the files while this one waited.
    QObject owner;
    int passes = 0;
    OnIdleUpdate(&owner, [&] { ++passes; });
    settle();
    passes = 0;
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    settle();
    EXPECT_EQ(passes, 0);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    settle();
    EXPECT_EQ(passes, 1);
}

TEST(IdleUpdates, WhatATimerAPostedMessageOrADocumentChangedIsShownByAPass) {
    QObject owner;
    int passes = 0;
    bool changed = false, shown = false;
    OnIdleUpdate(&owner, [&] {
        ++passes;
        shown = changed;
    });
    settle();

    WindowTimers timers([&](uint32_t id) {
        changed = true;
        timers.KillTimer(id);
    });
    timers.SetTimer(1, 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, test_support::kBusyMachineWaitMs));

    struct Target : MessageTarget {};
    Target target;
    changed = false;
    target.on_message(1, [&](WPARAM, LPARAM) {
        changed = true;
        return 0;
    });
    settle();
    passes = 0;
    PostMessage(&target, 1);
    settle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(passes, 1);

    // A document that changed, whatever changed it, has told its views: a pass follows.
    CDocument doc;
    passes = 0;
    doc.UpdateAllViews(nullptr);
    settle();
    EXPECT_EQ(passes, 1);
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
