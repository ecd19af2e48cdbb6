/*
 * Builds the buttons of a toolbar resource and watches their mouse events to report holds, drags
 * and releases to the main window. LoadToolBar makes the bar the event filter of its buttons, and
 * eventFilter passes presses, moves and releases on to the private handlers. A press arms a
 * one-shot timer and records the command as held; moving far enough stops the timer and turns the
 * held command into the dragged one; a release ends the press.
 */
#include "toolkit/toolbar/qar_tool_bar.h"

#include <QAction>
#include <QIcon>
#include <QMouseEvent>
#include <QToolButton>

#include "platform/messages/main_window.h"
#include "platform/messages/message_bus.h"
#include "toolkit/toolbar/toolbar_resource.h"

CQarToolBar::CQarToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    hold_timer_.setSingleShot(true);
    hold_timer_.setInterval(kHoldMilliseconds);
    connect(&hold_timer_, &QTimer::timeout, this, [this] { hold(); });
}

bool CQarToolBar::LoadToolBar(uint16_t id) {
    const std::optional<ToolBarResource> resource = LoadToolBarResource(id);
    if (!resource) return false;
    const QSize image(resource->image_width, resource->image_height);
    setIconSize(image);
    for (uint32_t command : resource->commands) {
        // Separators enter commands_ but not actions_, so indexes into the two lists do not
        // correspond. A further call appends to both.
        commands_.push_back(command);
        if (command == 0) {
            addSeparator();
            continue;
        }
        QAction* action = addAction(QIcon(QStringLiteral(":/icons/%1.svg").arg(command)),
                                    QString::number(command));
        action->setData(command);
        actions_.push_back(action);
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) {
            // A 16 x 16 image gives a button of 23 x 23.
            button->setFixedSize(image + QSize(7, 7));
            button->installEventFilter(this);
        }
    }
    return true;
}

QAction* CQarToolBar::GetAction(uint32_t command) const {
    for (QAction* action : actions_)
        if (action->data().toUInt() == command) return action;
    return nullptr;
}

uint32_t CQarToolBar::GetPressedCommand() const {
    for (QAction* action : actions_)
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action)))
            if (button->isDown()) return action->data().toUInt();
    return 0;
}

bool CQarToolBar::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button) return QToolBar::eventFilter(watched, event);
    // Reports only: the button's own tracking and command run unchanged.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) press(button, mouse->globalPosition().toPoint());
        break;
    }
    case QEvent::MouseMove:
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) release();
        break;
    default:
        break;
    }
    // False lets the event go on to the button, which still tracks the press and issues its
    // command.
    return false;
}

void CQarToolBar::press(QToolButton* button, const QPoint& global) {
    press_point_ = global;
    pressing_ = true;
    moved_ = false;
    held_command_ = 0;
    // A disabled button, or one without an action, starts no timer and leaves held_command_ at 0,
    // so no hold is reported.
    if (QAction* action = button->defaultAction(); action && button->isEnabled()) {
        held_command_ = action->data().toUInt();
        hold_timer_.start();
    }
}

void CQarToolBar::move(const QPoint& global) {
    if (!pressing_) {
        dragged_command_ = 0;
        return;
    }
    const QPoint distance = global - press_point_;
    // Each axis is tested separately: an offset of (5, 5) is still a press, while (6, 0) is a
    // drag.
    if (std::abs(distance.x()) <= kDragDistance && std::abs(distance.y()) <= kDragDistance) return;
    // The first move beyond the limit hands the command over; later ones find held_command_ at 0
    // and keep the dragged command. Each such move sends another drag report.
    if (held_command_) dragged_command_ = held_command_;
    held_command_ = 0;
    hold_timer_.stop();
    moved_ = true;
    if (dragged_command_) notify(WM_QAR_TOOLDRAG, dragged_command_);
}

void CQarToolBar::release() {
    pressing_ = false;
    hold_timer_.stop();
    held_command_ = 0;
    // Sent after a plain click too; the command is then 0, which tells the receiver that nothing
    // was dragged.
    notify(WM_QAR_TOOLRELEASE, moved_ ? dragged_command_ : 0);
}

void CQarToolBar::hold() {
    // A timeout that comes after a release or the start of a drag finds one of these cleared and
    // reports nothing.
    if (pressing_ && held_command_) notify(WM_QAR_TOOLHOLD, held_command_);
}

void CQarToolBar::notify(uint32_t message, uint32_t command) {
    // Without a main window the report is dropped.
    if (platform::MessageTarget* window = platform::GetMainWindow())
        platform::SendMessage(window, message, command, reinterpret_cast<platform::LPARAM>(this));
}
