#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <string>
#include <vector>

#include "platform/commands/command_actions.h"
#include "platform/commands/command_router.h"
#include "platform/idle/idle_updates.h"

using namespace platform;

namespace {

/// An item that shows its state as fields.
class RecordingCmdUI : public CCmdUI {
  public:
    using CCmdUI::CCmdUI;
    void Enable(bool on = true) override {
        CCmdUI::Enable(on);
        enabled = on;
    }
    void SetCheck(int state = 1) override { check = state; }
    void SetText(const std::string& t) override { text = t; }
    int enabled = -1, check = -1;
    std::string text;
};

/// The four targets of the composer's route, the active view first.
struct Route {
    CCmdTarget view, document, frame, app;
    CCmdTarget* active_view = &view;
    CommandRouter router{[this] {
        return std::vector<CCmdTarget*>{active_view, &document, &frame, &app};
    }};
};

} // namespace

TEST(CommandRouter, CommandsGoToTheFirstTargetWithAHandler) {
    Route r;
    std::vector<std::string> ran;
    r.view.on_command(100, [&] { ran.push_back("view 100"); });
    r.document.on_command(100, [&] { ran.push_back("document 100"); });
    r.document.on_command_range(
        2300, 2304, [&](uint32_t id) { ran.push_back("document " + std::to_string(id)); });
    r.app.on_command(57600, [&] { ran.push_back("app 57600"); });

    EXPECT_TRUE(r.router.Execute(100));
    EXPECT_TRUE(r.router.Execute(2302));
    EXPECT_TRUE(r.router.Execute(57600));
    EXPECT_FALSE(r.router.Execute(0x700)); // nobody handles it
    EXPECT_FALSE(r.router.Execute(0));
    r.active_view = nullptr; // no active view: the document is asked first
    EXPECT_TRUE(r.router.Execute(100));
    EXPECT_EQ(ran,
              (std::vector<std::string>{"view 100", "document 2302", "app 57600", "document 100"}));
}

TEST(CommandRouter, UpdateRules) {
    Route r;
    r.view.on_update(1, [](CCmdUI& ui) { ui.Enable(false); });
    r.document.on_update(1, [](CCmdUI& ui) { ui.Enable(true); }); // hidden by the view's
    r.document.on_update(2, [](CCmdUI& ui) { ui.SetCheck(1); });  // checks, leaves enabling
    r.frame.on_command(2, [] {});
    r.frame.on_update_range(10, 12, [](CCmdUI& ui) { ui.SetRadio(ui.m_nID == 11); });
    r.app.on_command(3, [] {});
    r.app.on_update(4, [](CCmdUI& ui) { ui.SetText("Undo Move"); });

    struct Case {
        uint32_t id;
        bool disable_if_no_handler;
        bool handled;
        int enabled, check;
    } cases[] = {
        {1, true, true, 0, -1},    // the view's handler wins
        {2, true, true, 1, 1},     // not enabled by the handler: the frame's command counts
        {3, true, false, 1, -1},   // no update handler, a command handler: enabled
        {5, true, false, 0, -1},   // neither: disabled
        {5, false, false, -1, -1}, // neither, and not asked to disable: untouched
        {10, true, true, 0, 0},    // radio off; no command handler
        {11, true, true, 0, 1},    // radio on
        {4, true, true, 0, -1},    // text only, no command handler
        {0, true, true, -1, -1},   // not a command: untouched
        {0xFFFF, true, true, -1, -1},
    };
    for (const Case& c : cases) {
        RecordingCmdUI ui(c.id);
        EXPECT_EQ(ui.DoUpdate(r.router, c.disable_if_no_handler), c.handled) << c.id;
        EXPECT_EQ(ui.enabled, c.enabled) << c.id;
        EXPECT_EQ(ui.check, c.check) << c.id;
    }
    RecordingCmdUI undo(4);
    undo.DoUpdate(r.router, true);
    EXPECT_EQ(undo.text, "Undo Move");
}

TEST(CommandActions, ActionsRunCommandsAndTakeTheirState) {
    Route r;
    int pasted = 0;
    bool can_paste = false;
    r.document.on_command(57637, [&] { ++pasted; });
    r.document.on_update(57637, [&](CCmdUI& ui) { ui.Enable(can_paste); });
    r.frame.on_command(104, [] {});
    r.frame.on_update(104, [](CCmdUI& ui) { ui.SetCheck(1); });

    CommandActions actions(r.router);
    QMenu menu;
    QAction* paste = menu.addAction("Paste");
    QAction* bar = menu.addAction("Toolbar");
    QAction* orphan = menu.addAction("Nothing handles this");
    actions.bind(paste, 57637);
    actions.bind(bar, 104);
    actions.bind(orphan, 33333);
    actions.watch_menu(&menu);

    emit menu.aboutToShow();
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_TRUE(bar->isChecked());
    EXPECT_FALSE(orphan->isEnabled());

    can_paste = true;
    actions.update_all();
    EXPECT_TRUE(paste->isEnabled());
    paste->trigger();
    EXPECT_EQ(pasted, 1);

    delete orphan; // a destroyed action drops out of the pass
    can_paste = false;
    actions.update_all();
    EXPECT_FALSE(paste->isEnabled());
}

TEST(CommandActions, ThePassRunsInTheIdlePassAndAfterACommand) {
    Route r;
    bool enabled = true;
    r.view.on_update(7, [&](CCmdUI& ui) { ui.Enable(enabled); });
    r.view.on_command(8, [&] { enabled = true; });
    CommandActions actions(r.router);
    QAction action("Tool"), other("Other");
    actions.bind(&action, 7);
    actions.bind(&other, 8);
    enabled = false;
    RunIdleUpdate();
    EXPECT_FALSE(action.isEnabled());
    other.trigger(); // the command asks for a pass once the queued events are handled
    QCoreApplication::processEvents();
    EXPECT_TRUE(action.isEnabled());
}
