/*
 * Drives a composer view inside a main window with mouse events, menu requests and tool messages,
 * and checks what comes out of it. Messages the view sends land in a frame that records them,
 * commands pass through a router to the view and then to a recording program, and status texts and
 * questions about panes go through hooks. The picture's corner is at (50, 50), unscrolled and at
 * actual size, so a click maps to a picture point by subtracting 50. Tests enter a mode by message
 * before they click, and afterwards read the recordings, the document or the undo position.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "composer/canvas/composer_view.h"
#include "composer/dialogs/com_object_prop_sheet.h"
#include "composer/dialogs/com_prop_sheet.h"
#include "composer/dialogs/range_spin_box.h"
#include "composer/document/com_image.h"
#include "composer/document/com_logo.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_commands.h"
#include "composer/document/undo_actions.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "composer/settings/com_preferences.h"
#include "platform/commands/command_router.h"
#include "platform/messages/message_bus.h"

namespace {

using platform::LPARAM;
using platform::SendMessage;
using platform::WPARAM;

/// A main window that notes the messages the canvas sends it, with the point of a tool click.
class FrameStub : public QMainWindow, public platform::MessageTarget {
  public:
    struct Sent {
        uint32_t message;
        WPARAM w;
        dPoint point;
    };
    platform::LRESULT WindowProc(uint32_t message, WPARAM w, LPARAM l) override {
        // For these two messages the last parameter is the address of a point, which is copied
        // here so that the record does not depend on the sender's variable. For other messages it
        // is never read as an address, and the point is noted as (0, 0).
        const bool has_point = message == WM_COM_REDEYEAT || message == WM_COM_CROSSAT;
        sent.push_back({message, w, has_point ? *reinterpret_cast<dPoint*>(l) : dPoint(0, 0)});
        return 0;
    }
    std::vector<Sent> sent;
};

/// Commands the program would handle: notes each one run, and enables Delete only.
class ProgramStub : public platform::CCmdTarget {
  public:
    // Edit Object is registered here too, but the view comes earlier in the router's list, so its
    // answer decides the state of that command.
    ProgramStub() {
        for (uint32_t id : {uint32_t(ID_EDIT_OBJECT), uint32_t(kCmdDelete)})
            on_command(id, [this, id] { run.push_back(id); });
    }
    std::vector<uint32_t> run;
};

/// A picture 100 x 80 at (50, 50) on a 640 x 480 canvas, shown at actual size in a
/// 400 x 300 client area inside a main window, so client and document points agree.
class ViewTools : public testing::Test {
  protected:
    void SetUp() override {
        // The preferences are set before OnNewDocument, which makes the canvas in the size they
        // give.
        ThePreferences().grid_state = 0;
        ThePreferences().new_canvas_width = 640;
        ThePreferences().new_canvas_height = 480;
        ASSERT_TRUE(doc.OnNewDocument());
        view = new CComposerView(&frame);
        frame.setCentralWidget(view);
        doc.AddView(view);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFrameShape(QFrame::NoFrame);
        frame.resize(400, 300);
        frame.show();
        // The frame's layout may have given the view another size, so the client area is set again
        // before the initial update.
        view->resize(400, 300);
        view->OnInitialUpdate();
        ComViewHooks hooks;
        hooks.set_pane_text = [this](int pane, const QString& text) { panes[pane] = text; };
        hooks.router = &router;
        // No value means the program has no such pane at all; false means that the pane exists but
        // is hidden. The tool pane test relies on the difference.
        hooks.tool_pane_shown = [this](uint32_t pane) -> std::optional<bool> {
            if (pane != kPaneRedEyes) return std::nullopt;
            return red_eyes_shown;
        };
        view->SetHooks(hooks);
        image = doc.NewImageObject(100, 80, 50, 50, true);
        ASSERT_TRUE(image);
        // Selected only after the hooks are set, so that the pane texts for this selection are
        // recorded. The status pane test reads them without selecting anything first.
        doc.SelectObject(image);
    }
    // The frame owns the view as its central widget and is destroyed before doc, so the view is
    // taken off the document while both still exist.
    void TearDown() override { doc.RemoveView(view); }

    // Sends a whole click, a press followed by its release. The events go to the viewport, where a
    // Qt scroll area gets its mouse input. The button counts as held during the press and no
    // longer at the release.
    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent event(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), button,
                          button, {});
        QApplication::sendEvent(view->viewport(), &event);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at),
                            button, Qt::NoButton, {});
        QApplication::sendEvent(view->viewport(), &release);
    }
    void set_mode(int mode, bool enter) {
        SendMessage(view, WM_COM_SETTOOLMODE, WPARAM(mode), enter ? 1 : 0);
    }
    int mode() { return int(SendMessage(view, WM_COM_GETMODE, 0, 0)); }
    /// Opens the context menu with a keyboard request and returns its items' texts and
    /// enabled states as "text" or "-text", submenus as "text>"; with `choose`, triggers
    /// that item.
    std::vector<std::string> context_menu(const QString& choose = {}) {
        std::vector<std::string> items;
        // An open context menu runs its own event loop and holds up the sendEvent below, so the
        // reading is queued beforehand and runs once the menu is up. Where no menu opens, the list
        // stays empty.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions()) {
                // Separators are skipped, so the positions that tests use count real items only.
                if (action->isSeparator()) continue;
                std::string text = action->text().toStdString();
                if (action->menu()) text += ">";
                items.push_back(action->isEnabled() ? text : "-" + text);
                if (action->text() == choose) action->trigger();
            }
            // Closing the menu ends its loop and lets sendEvent return.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                view->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view->viewport(), &event);
        return items;
    }

    CComposerDoc doc{16};
    FrameStub frame;
    CComposerView* view = nullptr;
    ProgramStub program;
    // The targets are listed by a function because view is still null when the router is built;
    // the pointer is read when the function runs, after SetUp has filled it.
    platform::CommandRouter router{[this] {
        return std::vector<platform::CCmdTarget*>{view, &program};
    }};
    QString panes[3];
    bool red_eyes_shown = false;
    CComImage* image = nullptr;
};

TEST_F(ViewTools, ToolClicksSendThePointOnTheSelectedPictureToTheFrame) {
    set_mode(kModeRedEye, true);
    EXPECT_EQ(mode(), kModeRedEye);
    EXPECT_EQ(view->GetTracker().style, 1); // an outline, no handles to drag
    // 70 - 50 = 20 and 65 - 50 = 15, the point on the picture that is checked below.
    press({70, 65});
    press({10, 10}); // outside the picture: nothing
    set_mode(kModeRedEye, false);
    set_mode(kModeCross, true);
    // 149 - 50 = 99 and 129 - 50 = 79, the last column and row of a 100 x 80 picture.
    press({149, 129}); // the picture's last pixel
    // Two messages for three clicks: the one outside the picture sent nothing, and neither did the
    // mode changes.
    ASSERT_EQ(frame.sent.size(), 2u);
    EXPECT_EQ(frame.sent[0].message, WM_COM_REDEYEAT);
    EXPECT_EQ(frame.sent[0].w, WPARAM(image));
    EXPECT_EQ(frame.sent[0].point.x, 20);
    EXPECT_EQ(frame.sent[0].point.y, 15);
    EXPECT_EQ(frame.sent[1].message, WM_COM_CROSSAT);
    EXPECT_EQ(frame.sent[1].point.x, 99);
    EXPECT_EQ(frame.sent[1].point.y, 79);
    EXPECT_TRUE(doc.GetSelection().GetCount() == 1); // the clicks selected nothing
}

TEST_F(ViewTools, TheCrossModeHoldsTheDocumentsCommandsUntilItEnds) {
    set_mode(kModeCross, true);
    EXPECT_FALSE(doc.GetCommandsEnabled());
    // Leaving the mode must lift the hold, or the document's commands would stay off in select
    // mode.
    set_mode(kModeCross, false);
    EXPECT_TRUE(doc.GetCommandsEnabled());
    EXPECT_EQ(mode(), kModeSelect);
}

TEST_F(ViewTools, ToolModesEndWhenTheirPictureGoesOrTheDocumentIsEmptied) {
    set_mode(kModeRedEye, true);
    doc.SelectObject(nullptr);
    EXPECT_EQ(mode(), kModeSelect);

    doc.SelectObject(image);
    set_mode(kModePaint, true);
    doc.SelectObject(image); // one picture: painting goes on
    EXPECT_EQ(mode(), kModePaint);
    // The picture is still selected here, so it is this update, and not a change of selection,
    // that ends the mode.
    doc.UpdateAllViews(nullptr, 2, nullptr);
    EXPECT_EQ(mode(), kModeSelect);
}

TEST_F(ViewTools, StatusPanesShowTheSelectionsPlaceAndSize) {
    EXPECT_EQ(panes[1], "50,50");
    EXPECT_EQ(panes[2], "100x80");
    doc.SelectObject(nullptr);
    EXPECT_EQ(panes[1], "");
    EXPECT_EQ(panes[2], "");
}

TEST_F(ViewTools, ContextMenuRunsThroughTheProgramsCommands) {
    const std::vector<std::string> items = context_menu("&Delete");
    ASSERT_EQ(items.size(), 16u);
    EXPECT_EQ(items.front(), "-Edit &Object..."); // a picture has no property window
    EXPECT_EQ(items[4], "&Delete");
    EXPECT_EQ(items[6], "Mov&e>");
    EXPECT_EQ(items[14], "-Save &Wizard..."); // no handler in this program: greyed
    EXPECT_EQ(items.back(), "Propert&ies");
    // The chosen item passes through the router to the program's handler and runs exactly once.
    EXPECT_EQ(program.run, std::vector<uint32_t>{kCmdDelete});

    // Region mode has its own menu; the other tool modes have none.
    set_mode(kModeRegion, true);
    EXPECT_EQ(context_menu(), (std::vector<std::string>{"-&Crop", "-Canc&el Selection"}));
    set_mode(kModeRegion, false);
    set_mode(kModeBrightness, true);
    EXPECT_TRUE(context_menu().empty());
}

TEST_F(ViewTools, DoubleClickEditsTheObjectInSelectModeOnly) {
    auto* logo = new CComLogo;
    logo->SetText("Logo\r\n");
    doc.AddObject(logo, true);
    doc.SelectObject(logo);
    // The same event is sent twice, so only the mode differs between the two attempts.
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(70, 70), QPointF(70, 70), Qt::LeftButton,
                      Qt::LeftButton, {});
    set_mode(kModeBrightness, true);
    QApplication::sendEvent(view->viewport(), &event);
    // Null rather than hidden: no property window has been made yet.
    EXPECT_EQ(view->GetPropFrame(kPropLogo), nullptr);
    set_mode(kModeBrightness, false);
    QApplication::sendEvent(view->viewport(), &event);
    ASSERT_NE(view->GetPropFrame(kPropLogo), nullptr);
    EXPECT_TRUE(view->GetPropFrame(kPropLogo)->isVisible());
}

TEST_F(ViewTools, ToolPaneCommandsNeedTheirPaneAndAskTheFrameToShowIt) {
    platform::CCmdUI ui(ID_TOOL_RED_EYES);
    // The pane exists but is hidden. That is enough for the command to be handled, and running it
    // asks the frame to show the pane.
    red_eyes_shown = false;
    EXPECT_TRUE(ui.DoUpdate(router, true));
    EXPECT_TRUE(router.Execute(ID_TOOL_RED_EYES));
    ASSERT_EQ(frame.sent.size(), 1u);
    EXPECT_EQ(frame.sent[0].message, WM_COM_SHOWTOOLPANE);
    EXPECT_EQ(frame.sent[0].w, WPARAM(kPaneRedEyes));

    // Starts enabled, so a false read later can only come from a call to Enable.
    struct Seen : platform::CCmdUI {
        using CCmdUI::CCmdUI;
        void Enable(bool on) override {
            CCmdUI::Enable(on);
            enabled = on;
        }
        bool enabled = true;
    };
    Seen paint(ID_TOOL_PAINT); // this program has no paint pane
    paint.DoUpdate(router, true);
    EXPECT_FALSE(paint.enabled);
    Seen red_eyes(ID_TOOL_RED_EYES);
    red_eyes.DoUpdate(router, true);
    EXPECT_TRUE(red_eyes.enabled);
    doc.SelectObject(nullptr); // red eyes need one picture
    red_eyes.DoUpdate(router, true);
    EXPECT_FALSE(red_eyes.enabled);
}

TEST_F(ViewTools, ToolMessagesResizeTheCanvasAndRecordUndoSteps) {
    // Width and height travel packed together in the first parameter.
    SendMessage(view, WM_COM_CANVASSIZE, WPARAM(platform::MakeLParam(320, 200)), 0);
    EXPECT_EQ(doc.GetCanvasSize().w, 320);
    EXPECT_EQ(doc.GetCanvasSize().h, 200);
    // At actual size the zoomed width equals the canvas width.
    EXPECT_EQ(view->GetZoomedWidth(), 320);

    const int before = doc.GetUndoManager().GetPosition();
    // The action is added before the move, so that it holds the old place; the commit then turns
    // what is pending into one step. Added after the move, it would have nothing to bring back.
    SendMessage(view, WM_COM_ADDUNDO, 1, LPARAM(new CComUndoTransform(image)));
    image->MoveTo(10, 10);
    SendMessage(view, WM_COM_COMMITUNDO, 1, 0);
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), before + 1);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(image->GetPosition().x, 50);

    // A tool that gives up discards its pending actions.
    SendMessage(view, WM_COM_ADDUNDO, 1, LPARAM(new CComUndoTransform(image)));
    SendMessage(view, WM_COM_ADDUNDO, 0, 0);
    SendMessage(view, WM_COM_COMMITUNDO, 1, 0);
    // The undo above had already returned the position to its starting value, so an equal value
    // here shows that the last commit recorded nothing.
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), before);
}

TEST_F(ViewTools, PropertiesApplyTheSheetAsOneUndoStepAndNoneWithoutAChange) {
    // Alpha 128 of 255 is about half opaque, which the page shows as a transparency of 50. It is
    // set directly on the picture, before the undo position is read, so it does not count as a
    // step of the sheet.
    image->SetAlpha(128);
    const int before = doc.GetUndoManager().GetPosition();
    int shown_transparency = -1;
    // The command does not return while the sheet is open, so the work on the sheet is queued
    // first and runs from the sheet's own event loop.
    QTimer::singleShot(0, [&] {
        CComObjectPropSheet* sheet = view->GetPropertySheet();
        ASSERT_TRUE(sheet && sheet->isVisible());
        shown_transparency = sheet->Page()->GetFields().transparency;
        sheet->Page()->OnApply(); // nothing changed: no step
        sheet->Page()->XBox()->setValue(70);
        // Accepting applies the new x and closes the sheet, so the earlier apply without a change
        // and this one add a single step between them.
        sheet->accept();
    });
    ASSERT_TRUE(router.Execute(ID_OBJECT_PROPERTIES));
    EXPECT_EQ(shown_transparency, 50);
    EXPECT_EQ(image->GetPosition().x, 70);
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), before + 1);
    EXPECT_EQ(panes[1], "70,50"); // the tracker and panes follow
    doc.GetUndoManager().Undo();
    EXPECT_EQ(image->GetPosition().x, 50);

    // Not while the sheet is closed, and not without exactly one object.
    SendMessage(view, WM_COM_OBJECTPROPERTIES, 0, 0);
    doc.SelectObject(nullptr);
    // The sheet is looked at only if the command reports that it ran; either a refusal or a hidden
    // sheet satisfies the check.
    EXPECT_FALSE(router.Execute(ID_OBJECT_PROPERTIES) && view->GetPropertySheet()->isVisible());
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), before);
}

} // namespace
