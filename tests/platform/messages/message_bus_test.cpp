/*
 * Exercises message delivery to target objects: a send runs the handler inside the call and hands
 * back its answer, a post waits in the Qt event queue, and a broadcast walks a QObject tree. The
 * tests read what arrived from a log or list that is filled on delivery, so posted messages need
 * processEvents before they can be checked. The last test covers packing two 16-bit halves into
 * one message parameter.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "platform/messages/message_bus.h"

using namespace platform;

namespace {

/// Records every message it answers; answers `wParam + lParam`.
class Recorder : public MessageTarget {
  public:
    // Logs before passing the message on, so a message without a handler is recorded too, and a
    // nested send is listed after the one that caused it.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        log.push_back({message, wParam, lParam});
        return MessageTarget::WindowProc(message, wParam, lParam);
    }
    struct Entry {
        uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> log;
};

/// A window-like object in a Qt object tree that is also a message target.
class NamedTarget : public QObject, public MessageTarget {
  public:
    NamedTarget(QObject* parent, std::string name, std::vector<std::string>& seen)
        : QObject(parent) {
        // The name is copied into the handler but the list is held by reference, so the list must
        // outlive the target.
        on_message(0x525, [name, &seen](WPARAM, LPARAM) {
            seen.push_back(name);
            return 0;
        });
    }
};

} // namespace

TEST(MessageBus, SendCallsTheHandlerAtOnceAndReturnsItsAnswer) {
    Recorder target;
    target.on_message(0x514, [](WPARAM id, LPARAM) { return id == 0 ? LRESULT(-1) : 0; });
    EXPECT_EQ(SendMessage(&target, 0x514, 0, 0), -1);
    EXPECT_EQ(SendMessage(&target, 0x514, 1406, 0), 0);
    EXPECT_EQ(SendMessage(&target, 0x999, 5, 6), 0); // no handler
    EXPECT_EQ(target.log.size(), 3u);
    EXPECT_EQ(SendMessage(nullptr, 0x514, 0, 0), 0);

    // A handler may send further messages, also to its own window.
    target.on_message(0x522, [&](WPARAM, LPARAM) { return SendMessage(&target, 0x514, 0, 0); });
    // The inner send passes id 0, so its -1 travels out through the outer handler.
    EXPECT_EQ(SendMessage(&target, 0x522), -1);
}

TEST(MessageBus, PostIsDeliveredLaterInOrder) {
    Recorder target;
    EXPECT_TRUE(PostMessage(&target, 0x510, 0, 1));
    EXPECT_TRUE(PostMessage(&target, 0x510, 0, 2));
    EXPECT_TRUE(PostMessage(&target, 0x511, 0, 3));
    EXPECT_TRUE(target.log.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(target.log,
              (std::vector<Recorder::Entry>{{0x510, 0, 1}, {0x510, 0, 2}, {0x511, 0, 3}}));
    EXPECT_FALSE(PostMessage(nullptr, 0x510));
}

TEST(MessageBus, MessagesPostedToADestroyedTargetAreDropped) {
    int delivered = 0;
    {
        MessageTarget target;
        target.on_message(0x510, [&](WPARAM, LPARAM) { return ++delivered; });
        PostMessage(&target, 0x510);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

TEST(MessageBus, BroadcastReachesEveryDescendantParentsFirst) {
    std::vector<std::string> seen;
    QObject frame;
    auto* bar = new NamedTarget(&frame, "bar", seen);
    new NamedTarget(bar, "bar.button", seen);
    auto* plain = new QObject(&frame); // not a target, but its children are
    new NamedTarget(plain, "plain.view", seen);
    new NamedTarget(&frame, "dialog", seen);
    SendMessageToDescendants(&frame, 0x525);
    // Depth first, in child order: bar's button comes before plain's child, and plain itself adds
    // no entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"bar", "bar.button", "plain.view", "dialog"}));
}

TEST(MessageBus, BroadcastSurvivesAHandlerThatDestroysASibling) {
    std::vector<std::string> seen;
    QObject frame;
    auto* first = new NamedTarget(&frame, "first", seen);
    auto* second = new NamedTarget(&frame, "second", seen);
    // Takes the place of the handler set in the constructor; if both ran, "first" would be listed
    // twice.
    first->on_message(0x525, [&](WPARAM, LPARAM) {
        // Deleting a child also takes it out of the frame's child list, so the frame will not
        // delete it again. The broadcast still has it ahead and must skip it.
        delete second;
        seen.push_back("first");
        return 0;
    });
    SendMessageToDescendants(&frame, 0x525);
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
}

TEST(MessageBus, PackedPointsKeepSignedHalves) {
    struct Case {
        int x, y;
    };
    for (auto [x, y] :
         {Case{0, 0}, Case{-1, -1}, Case{32767, -32768}, Case{-5, 7}, Case{640, 480}}) {
        LPARAM packed = PackPoint(x, y);
        EXPECT_EQ(PointX(packed), x);
        EXPECT_EQ(PointY(packed), y);
    }
    // With y at 0 the upper half stays clear, so the result is 65535 and not -1.
    EXPECT_EQ(PackPoint(-1, 0), 0xFFFF);
    EXPECT_EQ(PackPoint(0, -1), LPARAM(int32_t(0xFFFF0000u))); // a 32-bit word, sign-extended
    EXPECT_EQ(PointX(PackPoint(65536 + 3, 0)), 3);             // only the low 16 bits count
    // The progress message's percent in the high word and cancel flag in the low word.
    LPARAM progress = MakeLParam(1, 57);
    // The packed value is 57 * 65536 + 1 = 3735553, which splits back into 57 and 1.
    EXPECT_EQ(HighWord(uintptr_t(progress)), 57);
    EXPECT_EQ(LowWord(uintptr_t(progress)), 1);
}
