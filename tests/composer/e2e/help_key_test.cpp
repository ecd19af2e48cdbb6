// F1 in the windows with controls: each opens its own page of the manual, from the first
// press on, and a sheet's page follows the page shown.

#include <QKeyEvent>
#include <QPlainTextEdit>

#include "composer/document/document_commands.h"
#include "composer_session.h"
#include "platform/help/help_key.h"
#include "platform/help/help_service.h"
#include "support/busy_machine.h"

namespace {

class HelpKey : public ComposerSession {
  protected:
    void SetUp() override {
        ComposerSession::SetUp();
        static const bool installed = [] {
            platform::InstallHelpKey(*qApp); // as the program's start does
            return true;
        }();
        (void)installed;
        platform::HelpService::instance().set_opener(
            [](const std::filesystem::path&) { return true; });
        frame()->show();
        settle();
    }
    /// F1 pressed in the dialog as a user does: it goes to the focus widget, or to the dialog.
    static uint32_t PressF1(QWidget& dialog) {
        platform::HelpService::instance().WinHelp(0, platform::HELP_QUIT); // forget the last
        QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        QTest::keyClick(target, Qt::Key_F1);
        const platform::HelpRequest asked = platform::HelpService::instance().last_request();
        return asked.command == platform::HELP_CONTEXT ? asked.data : 0;
    }
};

TEST_F(HelpKey, TheWizardsAndSheetsOpenThePageShown) {
    std::vector<uint32_t> asked;
    // The first press, while the canvas still holds the remembered focus, counts too.
    Answer([&](QWidget& wizard) {
        asked.push_back(PressF1(wizard));
        auto* text = wizard.findChild<QPlainTextEdit*>();
        ASSERT_NE(text, nullptr);
        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        QTest::keyClicks(text, "Logo");
        asked.push_back(PressF1(wizard));
        // Next is enabled once the page is complete.
        auto* next = qobject_cast<QPushButton*>(FindButton(wizard, "Next >"));
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([next] { return next->isEnabled(); },
                                    test_support::kBusyMachineWaitMs));
        QTest::mouseClick(next, Qt::LeftButton);
        asked.push_back(PressF1(wizard));
        Press("Cancel")(wizard);
    });
    Choose(kCmdLogoWizard);
    // Text and Font twice, then Color.
    EXPECT_EQ(asked, (std::vector<uint32_t>{0x200D5, 0x200D5, 0x200D6}));

    asked.clear();
    const auto press_and_cancel = [&](QWidget& sheet) {
        asked.push_back(PressF1(sheet));
        Press("Cancel")(sheet);
    };
    Answer(press_and_cancel);
    Choose(kCmdButtonWizard);
    Answer(press_and_cancel);
    Choose(ID_FILE_PREFERENCES);
    // Button shape; the General page of the preferences.
    EXPECT_EQ(asked, (std::vector<uint32_t>{0x200DA, 0x200E0}));
}

TEST_F(HelpKey, TheSaveWizardAndTheObjectPropertiesOpenTheirPages) {
    CComImage* picture = OpenPicture(40, 30);
    ASSERT_NE(picture, nullptr);
    std::vector<uint32_t> asked;
    Answer([&](QWidget& sheet) {
        asked.push_back(PressF1(sheet));
        Press("Cancel")(sheet);
    });
    Choose(ID_OBJECT_PROPERTIES);

    // With nothing selected the picture alone and the whole canvas differ: the wizard
    // starts on the choice between them, then the format, then the GIF page.
    ClickCanvas(300, 300);
    Answer([&](QWidget& wizard) {
        for (int page = 0; page < 3; ++page) {
            if (page > 0) Press("Next >")(wizard);
            asked.push_back(PressF1(wizard));
        }
        Press("Cancel")(wizard);
    });
    Choose(kCmdSaveWizard);
    EXPECT_EQ(asked, (std::vector<uint32_t>{0x200D3, 0x200E4, 0x200E5, 0x200E6}));
}

} // namespace
