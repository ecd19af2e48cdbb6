#pragma once
// Commands by id: a command target holds handlers that run a command and update handlers
// that set the state of its menu items and buttons (enabled, checked, radio, text). A router
// offers a command to the targets of its route in turn, the active view first, then its
// document, the frame and the application, and the first target with a handler takes it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class CommandRouter;

/// One item whose state an update handler sets: a menu item, a toolbar button, a control.
/// The base only notes that enabling was handled; items override the operations to show
/// the state.
class CCmdUI {
  public:
    explicit CCmdUI(uint32_t id = 0) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool on = true);
    /// 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int state = 1);
    /// Shows the item as the chosen one of a group; by default a check.
    virtual void SetRadio(bool on = true) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const std::string& text);

    /// Runs the update of this item through the router; with `disable_if_no_handler`, an
    /// item that no update handler enabled or disabled is enabled exactly when some target
    /// of the route handles its command. True when an update handler ran.
    bool DoUpdate(CommandRouter& router, bool disable_if_no_handler);

    /// True once `Enable` was called since the update began.
    bool enable_changed() const { return m_bEnableChanged; }

    /// The command id of the item being updated.
    uint32_t m_nID;

  protected:
    bool m_bEnableChanged = false;
};

/// Holds the command and update handlers of one object (view, document, frame, application).
class CCmdTarget {
  public:
    using CommandHandler = std::function<void(uint32_t id)>;
    using UpdateHandler = std::function<void(CCmdUI& ui)>;

    virtual ~CCmdTarget() = default;

    void on_command(uint32_t id, std::function<void()> handler);
    void on_command_range(uint32_t first, uint32_t last, CommandHandler handler);
    void on_update(uint32_t id, UpdateHandler handler);
    void on_update_range(uint32_t first, uint32_t last, UpdateHandler handler);

    /// Runs the command when this target handles it; true when it did.
    virtual bool OnCommand(uint32_t id);
    /// Runs the update handler of `ui`'s command when this target has one; true when it did.
    virtual bool OnUpdateCommand(CCmdUI& ui);
    /// True when this target has a handler for the command.
    virtual bool HasCommandHandler(uint32_t id) const;

  private:
    template <class Handler> struct Entry {
        uint32_t first, last;
        Handler handler;
    };
    std::vector<Entry<CommandHandler>> commands_;
    std::vector<Entry<UpdateHandler>> updates_;
};

/// Offers commands and update requests along a route of targets, asked for afresh at each
/// call because the active view and document change; null entries are skipped.
class CommandRouter {
  public:
    using Route = std::function<std::vector<CCmdTarget*>()>;

    explicit CommandRouter(Route route) : route_(std::move(route)) {}

    /// Runs the command in the first target that handles it; false when none does.
    bool Execute(uint32_t id);
    /// Runs the first update handler of the item's command; false when none exists.
    bool Update(CCmdUI& ui);
    bool HasCommandHandler(uint32_t id);

  private:
    Route route_;
};

} // namespace platform
