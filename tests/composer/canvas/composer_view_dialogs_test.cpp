#include <gtest/gtest.h>

#include <vector>

#include "composer/canvas/shown_document_view.h"
#include "composer/document/com_image.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "platform/commands/command_router.h"

namespace {

using platform::SendMessage;

/// An update item that keeps whether the update enabled it.
struct Item : platform::CCmdUI {
    using CCmdUI::CCmdUI;
    void Enable(bool on) override {
        CCmdUI::Enable(on);
        enabled = on;
    }
    // Starts as false, so an update that never calls Enable counts as disabled.
    bool enabled = false;
};

/// A view with one selected picture and a program that has dialogs for the colour tone,
/// brightness and button modes (not the drop shadow's), each noting the view's mode while
/// it runs.
class ViewDialogs : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ShowDocumentView(doc, *view));
        ComViewHooks hooks;
        hooks.router = &router;
        hooks.tool_dialog = [this](int32_t mode) -> std::function<void(platform::MessageTarget&)> {
            // An empty function tells the view that the program has no dialog for this mode, which
            // leaves the command disabled.
            if (mode == kModeDropShadow) return {};
            return [this](platform::MessageTarget& target) {
                EXPECT_EQ(&target, static_cast<platform::MessageTarget*>(view.get()));
                modes_seen.push_back(int32_t(SendMessage(&target, WM_COM_GETMODE, 0, 0)));
            };
        };
        view->SetHooks(hooks);
        image = doc.NewImageObject(60, 40, 10, 10, true);
        ASSERT_TRUE(image);
        doc.SelectObject(image);
    }
    // The view is destroyed before the document, as it is declared after it, so it is taken off
    // the document's list first.
    void TearDown() override { doc.RemoveView(view.get()); }

    bool enabled(uint32_t id) {
        Item item(id);
        item.DoUpdate(router, true);
        return item.enabled;
    }

    CComposerDoc doc{16};
    std::unique_ptr<CComposerView> view = std::make_unique<CComposerView>();
    // The targets are looked up through the pointer when the router asks for them, not copied
    // here.
    platform::CommandRouter router{
        [this] { return std::vector<platform::CCmdTarget*>{view.get()}; }};
    CComImage* image = nullptr;
    std::vector<int32_t> modes_seen;
};

TEST_F(ViewDialogs, EachCommandRunsItsDialogInItsModeAndRestoresTheModeAfterwards) {
    // A mode set beforehand makes the last check show a return to the earlier mode, not to some
    // default.
    SendMessage(view.get(), WM_COM_SETTOOLMODE, kModeRegion, 1);
    EXPECT_TRUE(router.Execute(ID_TOOL_COLOR_TONE));
    EXPECT_TRUE(router.Execute(ID_TOOL_BRIGHTNESS));
    EXPECT_TRUE(router.Execute(ID_TOOL_BUTTON));
    EXPECT_EQ(modes_seen,
              (std::vector<int32_t>{kModeColorTone, kModeBrightness, kModeButtonEffect}));
    EXPECT_EQ(view->GetMode(), kModeRegion);
}

TEST_F(ViewDialogs, CommandsNeedOnePictureOutsideTheCrossModeAndADialog) {
    const uint32_t with_dialog[] = {ID_TOOL_COLOR_TONE, ID_TOOL_BRIGHTNESS, ID_TOOL_BUTTON};
    for (uint32_t id : with_dialog)
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_FALSE(enabled(ID_TOOL_SHADOW)); // no dialog for it in this program
    // Run although disabled. The list checked at the end of the test must still be empty, which
    // covers this and the two later calls.
    router.Execute(ID_TOOL_SHADOW);

    SendMessage(view.get(), WM_COM_SETTOOLMODE, kModeCross, 1);
    for (uint32_t id : with_dialog)
        EXPECT_FALSE(enabled(id)) << id;
    router.Execute(ID_TOOL_BUTTON);
    SendMessage(view.get(), WM_COM_SETTOOLMODE, kModeCross, 0);

    // Two pictures selected, then none: no single picture to correct.
    CComImage* second = doc.NewImageObject(20, 20, 100, 100, true);
    // Makes the first picture the sole selection, whatever creating the second did to it, so that
    // the toggle gives exactly two.
    doc.SelectObject(image);
    doc.ToggleSelection(second);
    EXPECT_FALSE(enabled(ID_TOOL_BRIGHTNESS));
    doc.SelectObject(nullptr);
    EXPECT_FALSE(enabled(ID_TOOL_COLOR_TONE));
    router.Execute(ID_TOOL_COLOR_TONE);
    EXPECT_TRUE(modes_seen.empty());
}

} // namespace
