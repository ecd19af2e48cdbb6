#pragma once
// Window messages between the program's own windows. Sending calls the target's handler at
// once and returns its answer; posting queues the message through Qt's event loop and
// delivers it later in posting order, each followed by an idle pass (idle_updates.h).
// Message numbers and the meaning of their two
// parameters belong to the programs.

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace platform {

/// The two parameters and the result of a message. Pointer-sized, because windows pass
/// pointers to their own objects in them (valid only during a send).
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

/// Two 16-bit halves in one parameter: `low` in bits 0-15, `high` in bits 16-31. The 32-bit
/// word is sign-extended, as a 32-bit parameter would be.
constexpr LPARAM MakeLParam(int low, int high) {
    return LPARAM(int32_t(uint32_t(uint16_t(low)) | uint32_t(uint16_t(high)) << 16));
}
constexpr uint16_t LowWord(uintptr_t value) {
    return uint16_t(value);
}
constexpr uint16_t HighWord(uintptr_t value) {
    return uint16_t(value >> 16);
}

/// A point packed into one parameter: x in the low half, y in the high half, both signed.
constexpr LPARAM PackPoint(int x, int y) {
    return MakeLParam(x, y);
}
constexpr int PointX(LPARAM packed) {
    return int16_t(LowWord(uintptr_t(packed)));
}
constexpr int PointY(LPARAM packed) {
    return int16_t(HighWord(uintptr_t(packed)));
}

/// Anything that receives messages: a window, a bar or a dialog mixes this in. Handlers are
/// registered per message number; a message without one is answered with 0.
class MessageTarget {
  public:
    using Handler = std::function<LRESULT(WPARAM, LPARAM)>;

    MessageTarget();
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    /// Registers (or replaces) the handler of one message number.
    void on_message(uint32_t message, Handler handler);

    /// Answers one message; a class that needs to see every message overrides this and
    /// calls the base for the rest.
    virtual LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam);

  private:
    friend bool PostMessage(MessageTarget*, uint32_t, WPARAM, LPARAM);

    std::unordered_map<uint32_t, Handler> handlers_;
    /// Receives this target's posted messages; destroying it drops those still queued.
    std::unique_ptr<QObject> mailbox_;
};

/// Calls the target's handler now and returns its answer; 0 without a target.
LRESULT SendMessage(MessageTarget* target, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);

/// Queues the message for the target's thread; false without a target. A target destroyed
/// before delivery never receives it.
bool PostMessage(MessageTarget* target, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);

/// Sends the message to every descendant of `root` that is a message target, parents
/// before their children, in child order; `root` itself is not included.
void SendMessageToDescendants(const QObject* root, uint32_t message, WPARAM wParam = 0,
                              LPARAM lParam = 0);

} // namespace platform
