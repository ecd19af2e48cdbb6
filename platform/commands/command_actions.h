#pragma once
// Menu items and toolbar actions as command items: triggering an action runs its command
// through the router, and an update pass sets every action's state from the update
// handlers, for a menu just before it opens and for all bound actions in the application's
// idle passes (idle_updates.h).

#include <QList>
#include <QObject>
#include <QPointer>

#include "platform/commands/command_router.h"

class QAction;
class QMenu;

namespace platform {

/// A QAction as the item of an update: enabled, checked (a radio shows as checked) and text.
class ActionCmdUI : public CCmdUI {
  public:
    ActionCmdUI(QAction* action, uint32_t id) : CCmdUI(id), action_(action) {}
    void Enable(bool on = true) override;
    void SetCheck(int state = 1) override;
    void SetText(const std::string& text) override;

  private:
    QAction* action_;
};

/// The command id an action was bound to; 0 for none.
uint32_t CommandIdOf(const QAction* action);

class CommandActions : public QObject {
  public:
    explicit CommandActions(CommandRouter& router, QObject* parent = nullptr);

    /// Gives the action its command id (kept as the action's data) and runs the command
    /// when the action is triggered.
    void bind(QAction* action, uint32_t id);
    /// Updates the menu's bound actions each time it is about to show.
    void watch_menu(QMenu* menu);

    /// One update pass over every bound action that still exists.
    void update_all();
    void update_menu(const QMenu* menu);

  private:
    void update_action(QAction* action);

    CommandRouter& router_;
    QList<QPointer<QAction>> actions_;
};

} // namespace platform
