/*
 * Runs the scan command from the router, or straight from its handler, through to the active
 * document, using the SANE test backend. The fixture makes its own document active, replaces the
 * client's message box and source chooser with lambdas, and turns the preference on. A test picks
 * a source, issues the command, runs pending events and then counts the document's objects.
 */
#include "composer/shell/com_twain_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "composer/document/active_document.h"
#include "composer/document/composer_doc.h"
#include "composer/res/command_ids.h"
#include "composer/settings/com_preferences.h"
#include "composer/shell/main_frame.h"
#include "platform/settings/application_title.h"
#include "platform/settings/settings_store.h"
#include "support/sane_test_backend.h"
#include "support/settings_sandbox.h"

namespace {

class TwainClient : public testing::Test {
  protected:
    void SetUp() override {
        UseSaneTestBackend();
        platform::SetApplicationTitle("Glyphon Designer");
        u_local_machine_registry::retry_pause = std::chrono::milliseconds(0);
        document.SetCanvasSize(200, 200);
        SetActiveDocument(&document);
        // Set before each test because the last test switches this shared preference off.
        ThePreferences().enable_twain = 1;
        client->SetMessageBox([this](const QString& text) { messages << text; });
    }
    // Runs before the fixture's members are destroyed, so the active document never points at a
    // dead one.
    void TearDown() override { SetActiveDocument(nullptr); }
    // Returns the name without looking at the offered list, so a test can also choose a source
    // that is not in it.
    void choose(const char* name) {
        client->SetSourceChooser([name](const std::vector<std::string>&, const std::string&,
                                        QWidget*) -> std::optional<std::string> { return name; });
    }

    SettingsSandbox sandbox;
    CComposerDoc document{10};
    // The lambda reads frame, which is declared later, so the targets must not be asked for until
    // frame is constructed.
    platform::CommandRouter router{[this] { return std::vector<platform::CCmdTarget*>{&frame}; }};
    CMainFrame frame{router};
    CComTwainClient* client = new CComTwainClient(frame); // owned by the frame
    QStringList messages;
};

} // namespace

TEST_F(TwainClient, AcquireScansIntoANewSelectedPictureInOneUndoStep) {
    choose("test:0");
    EXPECT_TRUE(router.Execute(ID_PASTE_TWAIN));
    QCoreApplication::processEvents();
    ASSERT_EQ(document.GetObjectStack().GetCount(), 1);
    EXPECT_EQ(document.GetSelection().GetHead(), document.GetObjectStack().GetHead());
    EXPECT_TRUE(document.GetUndoManager().CanUndo());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(client->GetState(), 3); // the manager stays open between acquisitions
}

TEST_F(TwainClient, ANameNoLongerListedScansNothing) {
    choose("test:9");
    client->OnPasteTwain();
    QCoreApplication::processEvents();
    EXPECT_EQ(document.GetObjectStack().GetCount(), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TwainClient, TheCommandFollowsTheEnableTwainPreference) {
    struct Probe : platform::CCmdUI {
        using CCmdUI::CCmdUI;
        void Enable(bool on) override {
            CCmdUI::Enable(on);
            enabled = on;
        }
        // Starts true, so a false reading can only come from an Enable(false) call.
        bool enabled = true;
    };
    ThePreferences().enable_twain = 0;
    Probe probe(ID_PASTE_TWAIN);
    probe.DoUpdate(router, true);
    EXPECT_FALSE(probe.enabled);
    // A usable source is chosen, so the empty document below is down to the preference alone.
    choose("test:0");
    router.Execute(ID_PASTE_TWAIN);
    QCoreApplication::processEvents();
    EXPECT_EQ(document.GetObjectStack().GetCount(), 0);
}
