#include "composer/shell/escape_poll.h"

#include <QCoreApplication>
#include <QKeyEvent>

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
    return released_;
}

bool EscapePoll::eventFilter(QObject*, QEvent* event) {
    if (!is_user_input(event->type())) return false;
    if (event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        released_ = true;
    return true;
}
