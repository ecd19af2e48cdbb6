/*
 * Binds Qt actions to command ids. A trigger executes the id through the router and requests an
 * idle update; that pass, or a watched menu about to open, wraps each bound action in an
 * ActionCmdUI, through which the update handlers write its state back.
 */
#include "platform/commands/command_actions.h"

#include <QAction>
#include <QMenu>

#include "platform/idle/idle_updates.h"

namespace platform {

namespace {

const char* const kCommandIdProperty = "commandId";

} // namespace

uint32_t CommandIdOf(const QAction* action) {
    return action ? action->property(kCommandIdProperty).toUInt() : 0;
}

void ActionCmdUI::Enable(bool on) {
    // The base call records that a handler has decided; without it DoUpdate could overwrite the
    // state afterwards.
    CCmdUI::Enable(on);
    action_->setEnabled(on);
}

void ActionCmdUI::SetCheck(int state) {
    // Qt ignores setChecked on an action that is not checkable.
    action_->setCheckable(true);
    action_->setChecked(state != 0);
}

void ActionCmdUI::SetText(const std::string& text) {
    action_->setText(QString::fromStdString(text));
}

CommandActions::CommandActions(CommandRouter& router, QObject* parent)
    : QObject(parent), router_(router) {
    OnIdleUpdate(this, [this] { update_all(); });
}

void CommandActions::bind(QAction* action, uint32_t id) {
    action->setProperty(kCommandIdProperty, id);
    actions_.append(action);
    connect(action, &QAction::triggered, this, [this, id] {
        router_.Execute(id);
        RequestIdleUpdate(); // a command changes what the others may do
    });
}

void CommandActions::watch_menu(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { update_menu(menu); });
}

void CommandActions::update_all() {
    // A QPointer turns null when its action is destroyed; such entries are dropped here.
    actions_.removeAll(nullptr);
    const auto actions = actions_; // a handler may bind or destroy actions
    for (const auto& action : actions)
        if (action) update_action(action);
}

void CommandActions::update_menu(const QMenu* menu) {
    for (QAction* action : menu->actions())
        if (actions_.contains(action)) update_action(action);
}

void CommandActions::update_action(QAction* action) {
    ActionCmdUI ui(action, CommandIdOf(action));
    ui.DoUpdate(router_, true);
}

} // namespace platform
