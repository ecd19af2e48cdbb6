/*
 * Runs the acquire command in a whole application against a test scanner backend and checks which
 * animation receives the image. The fixture selects the backend and answers the prompts before
 * InitInstance, so no dialog waits for a user; a test then names its source through choose and
 * lets queued events run before it looks at the documents.
 */
#include "animator/shell/anm_twain_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>

#include "animator/document/anm_doc.h"
#include "animator/shell/anm_app.h"
#include "animator/shell/anm_command_ids.h"
#include "platform/settings/registry.h"
#include "support/sane_test_backend.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class AnmTwain : public testing::Test {
  protected:
    TempDir scratch_;
    fs::path folder_ = scratch_.path;

    void SetUp() override {
        UseSaneTestBackend();
        ::setenv(platform::kSettingsRootVariable, folder_.c_str(), 1);
        AnmAppPrompts prompts;
        prompts.ask_save = [](const std::string&) { return platform::SaveAnswer::no; };
        // Messages are collected, so a test can show that an acquisition raised none.
        prompts.message = [this](const QString& text) { messages_ << text; };
        prompts.startup = [](bool) { return std::nullopt; };
        app_.SetPrompts(std::move(prompts));
        ASSERT_TRUE(app_.InitInstance({"Animator"}));
    }
    void TearDown() override { ::unsetenv(platform::kSettingsRootVariable); }
    void choose(const char* name) {
        // The chooser keeps the pointer, not a copy of the text, so name must outlive it; a string
        // literal does.
        app_.GetTwainClient()->SetSourceChooser(
            [name](const std::vector<std::string>&, const std::string&,
                   QWidget*) -> std::optional<std::string> { return name; });
    }

    CAnmApp app_;
    QStringList messages_;
};

TEST_F(AnmTwain, AnImageWithoutAnOpenAnimationGoesIntoANewOne) {
    // Start-up leaves an animation open, which would otherwise take the image.
    ASSERT_TRUE(app_.CloseActive());
    ASSERT_EQ(app_.GetDocumentCount(), 0);
    choose("test:0");
    ASSERT_TRUE(app_.OnCommand(ID_ANM_TWAIN_ACQUIRE));
    QCoreApplication::processEvents();
    ASSERT_EQ(app_.GetDocumentCount(), 1);
    CAnmDoc& doc = *app_.GetActive().doc;
    EXPECT_EQ(doc.GetImageFrameCount(), 1);
    EXPECT_TRUE(doc.GetUndoManager().CanUndo());
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
    // A second acquisition goes into the same animation.
    ASSERT_TRUE(app_.OnCommand(ID_ANM_TWAIN_ACQUIRE));
    QCoreApplication::processEvents();
    EXPECT_EQ(app_.GetDocumentCount(), 1);
    // The reference doc is still good here, because the first animation stayed open and gained the
    // second image.
    EXPECT_EQ(doc.GetImageFrameCount(), 2);
}

} // namespace
