/*
 * Delivers numbered messages to handlers, at once or through Qt's event queue. Both ways end in
 * the target's virtual WindowProc, which looks the number up in the handler map. A posted message
 * travels as a custom event to the target's private mailbox object, which unpacks it and then asks
 * for an idle pass.
 */
#include "platform/messages/message_bus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include "platform/idle/idle_updates.h"

namespace platform {

namespace {

// Qt hands out the number at run time, so it cannot clash with other registered event types.
const QEvent::Type kPostedMessage = QEvent::Type(QEvent::registerEventType());

struct PostedMessage : QEvent {
    PostedMessage(uint32_t m, WPARAM w, LPARAM l)
        : QEvent(kPostedMessage), message(m), wParam(w), lParam(l) {}
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

// A separate QObject takes the events because MessageTarget is not a QObject itself.
class Mailbox : public QObject {
  public:
    explicit Mailbox(MessageTarget& target) : target_(target) {}

    bool event(QEvent* e) override {
        if (e->type() != kPostedMessage) return QObject::event(e);
        auto* posted = static_cast<PostedMessage*>(e);
        target_.WindowProc(posted->message, posted->wParam, posted->lParam);
        // What the message did (a field applied when it lost the focus, a step of work done)
        // shows in the commands' states.
        RequestIdleUpdate();
        return true;
    }

  private:
    MessageTarget& target_;
};

} // namespace

// The mailbox only stores the reference here, since the target is still being constructed. It
// belongs to the constructing thread, so posted messages are handled there.
MessageTarget::MessageTarget() : mailbox_(std::make_unique<Mailbox>(*this)) {}

MessageTarget::~MessageTarget() = default;

void MessageTarget::on_message(uint32_t message, Handler handler) {
    handlers_[message] = std::move(handler);
}

LRESULT MessageTarget::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    auto found = handlers_.find(message);
    return found == handlers_.end() ? 0 : found->second(wParam, lParam);
}

LRESULT SendMessage(MessageTarget* target, uint32_t message, WPARAM wParam, LPARAM lParam) {
    return target ? target->WindowProc(message, wParam, lParam) : 0;
}

bool PostMessage(MessageTarget* target, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (!target) return false;
    // The event queue takes ownership of the event and deletes it after delivery or when the
    // mailbox is destroyed.
    QCoreApplication::postEvent(target->mailbox_.get(), new PostedMessage(message, wParam, lParam));
    return true;
}

void SendMessageToDescendants(const QObject* root, uint32_t message, WPARAM wParam, LPARAM lParam) {
    // A handler may create or destroy windows: walk a guarded copy of the child list.
    QList<QPointer<QObject>> children;
    for (QObject* child : root->children())
        children.append(child);
    for (const auto& child : children) {
        if (!child) continue;
        // This cast goes sideways, from the QObject base of a window to its MessageTarget base, so
        // it needs the run-time type; a plain child gives null but its own children are still
        // visited.
        if (auto* target = dynamic_cast<MessageTarget*>(child.data()))
            target->WindowProc(message, wParam, lParam);
        // The handler may have destroyed this child, which clears the guarded pointer, so it is
        // tested again before going deeper.
        if (child) SendMessageToDescendants(child, message, wParam, lParam);
    }
}

} // namespace platform
