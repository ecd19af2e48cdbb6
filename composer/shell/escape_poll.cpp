#include "composer/shell/escape_poll.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/messages/key_state.h"

namespace {

bool is_user_input(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

/// How often the keyboard itself is asked, at most: each question is a round trip to the
/// display, and progress may be reported thousands of times a second.
constexpr qint64 kKeyboardIntervalMs = 15;

} // namespace

bool EscapePoll::Poll() {
    QCoreApplication* app = QCoreApplication::instance();
    // An operation started from inside a poll reports to the same poll: polling again
    // there would take the filter away before the outer poll ends.
    if (!app || polling_) return false;
    released_ = false;
    polling_ = true;
    app->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::ExcludeSocketNotifiers);
    app->removeEventFilter(this);
    polling_ = false;
    if (released_) return true;
    // The window system's input is not read while the operation holds the thread (on X it
    // waits until the operation returns): the keyboard is asked directly.
    if (keyboard_asked_.isValid() && !keyboard_asked_.hasExpired(kKeyboardIntervalMs)) return false;
    keyboard_asked_.start();
    return platform::IsEscapeKeyDown();
}

bool EscapePoll::eventFilter(QObject* watched, QEvent* event) {
    // A close the window system asks for (its title bar's button) reaches the widget as a
    // spontaneous close event; the program's own close() does not. Refused, the window
    // stays open, and no document or dialog is torn down under the operation.
    if (event->type() == QEvent::Close) {
        if (!watched->isWidgetType() || !event->spontaneous()) return false;
        event->ignore();
        return true;
    }
    if (!is_user_input(event->type())) return false;
    if (event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        released_ = true;
    // A button released while the operation runs ends the press for the window system's
    // window, which routes the pointer to the pressed widget until then (no hover, tooltip
    // or prompt anywhere else); the widget itself is not told, so that it starts nothing
    // in the middle of the operation.
    return !(event->type() == QEvent::MouseButtonRelease && watched->isWindowType());
}
