/*
 * Checks how a composer view enables the Edit Object command, which property window it shows for
 * the selected object, and how changes made in that window reach the document. The fixture shows a
 * view over a document with four objects and then clears the undo history, so a test sees only its
 * own steps. Commands go through a router whose single target is the view, while tool modes and
 * colour picks arrive as messages. A test selects an object first, runs the command, and then
 * reads the window, the object or the undo position.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>

#include <memory>
#include <vector>

#include "composer/canvas/shown_document_view.h"
#include "composer/dialogs/com_logo_text_page.h"
#include "composer/dialogs/com_prop_color_page.h"
#include "composer/dialogs/com_prop_sheet.h"
#include "composer/document/com_button.h"
#include "composer/document/com_image.h"
#include "composer/document/com_logo.h"
#include "composer/document/com_tex_color.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "platform/commands/command_router.h"
#include "support/settings_sandbox.h"

namespace {

using platform::SendMessage;

// Remembers the state last given to Enable, so a test can ask about a command without a menu or
// button. The flag starts false, so a command for which Enable is never called reads as disabled.
struct StyleItem : platform::CCmdUI {
    using CCmdUI::CCmdUI;
    void Enable(bool on) override {
        CCmdUI::Enable(on);
        enabled = on;
    }
    bool enabled = false;
};

/// A shown view over a document with a picture, a logo, a button and a photo frame.
class ViewStyle : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ShowDocumentView(doc, *view));
        ComViewHooks hooks;
        hooks.router = &router;
        view->SetHooks(hooks);
        image = doc.NewImageObject(60, 40, 10, 10, true);
        logo = add(new CComLogo);
        logo->SetText("Logo\r\n");
        button = add(new CComButton);
        frame = add(new CComFrame);
        // Drops the steps recorded while the objects were added. Tests that expect position 2
        // after two colours, or nothing to undo, count from this point.
        doc.GetUndoManager().Clear();
    }
    // The view is declared after doc and so is destroyed before it; detaching it here means the
    // document holds no pointer to it by then.
    void TearDown() override { doc.RemoveView(view.get()); }

    template <class T> T* add(T* object) {
        doc.AddObject(object, true);
        return object;
    }
    // Builds a fresh item for each question, so no answer is carried over from an earlier
    // selection or mode.
    bool enabled(uint32_t id) {
        StyleItem item(id);
        item.DoUpdate(router, true);
        return item.enabled;
    }
    // A window that does not exist yet counts as hidden, so this can be asked before Edit Object
    // has run for that kind.
    bool shown(int kind) const {
        const CComPropFrame* window = view->GetPropFrame(kind);
        return window && window->isVisible();
    }
    uint32_t logo_colour() const { return logo->GetTexture()->GetColor1(); }
    /// The user picks a colour on the shown logo window's colour page.
    void pick_colour(uint32_t colour) {
        // Edit Object must have run on a logo before this, because the window has to exist
        // already.
        CComPropSheet* sheet = view->GetPropFrame(kPropLogo)->Sheet();
        sheet->SetActivePage(1);
        SendMessage(sheet->ColorPage(), WM_COM_SETCOLOR, colour, 0);
    }

    // Declared first, so that it is in place before the document and view are built and outlives
    // them both.
    SettingsSandbox sandbox;
    CComposerDoc doc{16};
    std::unique_ptr<CComposerView> view = std::make_unique<CComposerView>();
    platform::CommandRouter router{
        [this] { return std::vector<platform::CCmdTarget*>{view.get()}; }};
    CComImage* image = nullptr;
    CComLogo* logo = nullptr;
    CComButton* button = nullptr;
    CComFrame* frame = nullptr;
};

} // namespace

TEST_F(ViewStyle, EditObjectNeedsOneLogoButtonOrFrameOutsideTheCrossMode) {
    struct Case {
        std::vector<CComDib*> selection;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {{}, false},      {{image}, false}, {{logo}, true},
        {{button}, true}, {{frame}, true},  {{logo, button}, false},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty selection, because toggling adds to what is there: the
        // last case ends with logo and button selected together.
        doc.SelectObject(nullptr);
        for (CComDib* object : c.selection)
            doc.ToggleSelection(object);
        EXPECT_EQ(enabled(ID_EDIT_OBJECT), c.enabled) << c.selection.size();
    }
    // The logo alone would enable the command, so the disabled state below comes from the cross
    // mode.
    doc.SelectObject(logo);
    SendMessage(view.get(), WM_COM_SETTOOLMODE, kModeCross, 1);
    EXPECT_FALSE(enabled(ID_EDIT_OBJECT));
}

TEST_F(ViewStyle, TheWindowOfTheKindShowsAndFollowsTheSelection) {
    doc.SelectObject(logo);
    EXPECT_TRUE(router.Execute(ID_EDIT_OBJECT));
    EXPECT_TRUE(shown(kPropLogo));
    CComPropFrame* logo_window = view->GetPropFrame(kPropLogo);
    EXPECT_EQ(logo_window->windowTitle(), "Edit Logo Object");
    // The object's text ends in a line break, which the page leaves out.
    EXPECT_EQ(logo_window->Sheet()->TextPage()->Values().text, "Logo");

    // Another logo selected: the shown window loads it.
    CComLogo* other = add(new CComLogo);
    other->SetText("Other\r\n");
    doc.SelectObject(other);
    EXPECT_TRUE(shown(kPropLogo));
    EXPECT_EQ(logo_window->Sheet()->TextPage()->Values().text, "Other");

    // A button hides the logo window; its own shows only on Edit Object.
    doc.SelectObject(button);
    EXPECT_FALSE(shown(kPropLogo));
    EXPECT_FALSE(shown(kPropButton));
    router.Execute(ID_EDIT_OBJECT);
    EXPECT_TRUE(shown(kPropButton));
    EXPECT_EQ(view->GetPropFrame(kPropButton)->windowTitle(), "Edit Button Object");

    doc.SelectObject(frame);
    router.Execute(ID_EDIT_OBJECT);
    EXPECT_TRUE(shown(kPropFrame));
    EXPECT_FALSE(shown(kPropButton));
    // A picture has no property window of its own, so the frame's window is hidden and nothing
    // takes its place.
    doc.SelectObject(image);
    EXPECT_FALSE(shown(kPropFrame));

    // Closing only hides: the same window comes back with the current object.
    doc.SelectObject(logo);
    router.Execute(ID_EDIT_OBJECT);
    logo_window->close();
    EXPECT_FALSE(shown(kPropLogo));
    // Changed while the window is hidden, so reading the new text below shows that reopening loads
    // the object afresh.
    logo->SetText("Again\r\n");
    router.Execute(ID_EDIT_OBJECT);
    EXPECT_EQ(view->GetPropFrame(kPropLogo), logo_window);
    EXPECT_EQ(logo_window->Sheet()->TextPage()->Values().text, "Again");
}

TEST_F(ViewStyle, EachPageChangeIsOneUndoStep) {
    doc.SelectObject(logo);
    router.Execute(ID_EDIT_OBJECT);
    // The starting colour is read from the object, since the second undo must bring back exactly
    // this value.
    const uint32_t red = logo_colour();
    pick_colour(0x00FF0000);
    EXPECT_EQ(logo_colour(), 0x00FF0000u);
    pick_colour(0x0000FF00);
    // The position goes from 0 to 1 to 2, one for each pick, so the first undo returns to the
    // first pick and the second to the start.
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), 2);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(logo_colour(), 0x00FF0000u);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(logo_colour(), red);
    EXPECT_EQ(logo->GetText(), "Logo\r\n"); // only the colour page was applied
}

TEST_F(ViewStyle, AnEmptiedTextLeavesTheLogoItsText) {
    doc.SelectObject(logo);
    router.Execute(ID_EDIT_OBJECT);
    CComLogoPropTextPage* page = view->GetPropFrame(kPropLogo)->Sheet()->TextPage();
    RECT before;
    logo->GetBoundRect(before);
    page->TextEdit()->clear();
    // Calling the timer handler directly handles the emptied text at once, without waiting for the
    // timer in an event loop.
    page->OnTimer(CComLogoPropTextPage::kTextTimer);
    EXPECT_EQ(logo->GetText(), "Logo\r\n");
    EXPECT_FALSE(doc.GetUndoManager().CanUndo());
    // Automatic size applies the page too, the empty text box with it.
    page->AutoSizeCheck()->click();
    EXPECT_TRUE(logo->GetFontSizeAuto());
    EXPECT_EQ(logo->GetText(), "Logo\r\n");
    RECT after;
    logo->GetBoundRect(after);
    // A box with some width and height shows that the logo is still laid out with its text.
    EXPECT_GT(after.right - after.left, 0);
    EXPECT_GT(after.bottom - after.top, 0);
}

TEST_F(ViewStyle, TheFontHeightIsAnsweredOnlyForALogoThatAsks) {
    doc.SelectObject(logo);
    router.Execute(ID_EDIT_OBJECT);
    LOGFONT font;
    ASSERT_TRUE(logo->GetLogFont(font));
    view->GetPropFrame(kPropLogo)->Sheet()->SetActivePage(1);
    // With a last argument of 1 the answer is the height in the logo's own LOGFONT; with 0 it is 0
    // for the same logo.
    EXPECT_EQ(SendMessage(view.get(), WM_COM_STYLEPROPERTIES, 214, 1), font.lfHeight);
    EXPECT_EQ(SendMessage(view.get(), WM_COM_STYLEPROPERTIES, 214, 0), 0);
    // Taken after the window has opened, so the comparison at the end covers the selection changes
    // and the requests without a logo, none of which may record a step.
    const int steps = doc.GetUndoManager().GetPosition();

    doc.SelectObject(image);
    EXPECT_EQ(SendMessage(view.get(), WM_COM_STYLEPROPERTIES, 214, 1), 0);
    doc.SelectObject(nullptr);
    EXPECT_EQ(SendMessage(view.get(), WM_COM_STYLEPROPERTIES, 214, 1), 0);
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), steps);
}
