// Logos, buttons and photo frames made with their wizards and changed in Edit Object.

#include <QPlainTextEdit>

#include "composer/dialogs/com_prop_sheet.h"
#include "composer/dialogs/com_wizard_dialog.h"
#include "composer/document/com_button.h"
#include "composer/document/com_logo.h"
#include "composer/document/document_commands.h"
#include "composer_session.h"

namespace {

class ObjectWizards : public ComposerSession {
  protected:
    /// Types into the logo text box as a user does: click, select all, type.
    static void TypeLogoText(QWidget& sheet, const QString& text) {
        auto* edit = sheet.findChild<QPlainTextEdit*>();
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit->viewport(), Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    /// Goes through a wizard's pages with Next (each enabled once its page is complete)
    /// and presses Finish.
    static void FinishWizard(QWidget& dialog) {
        auto* wizard = dynamic_cast<CComWizardDialog*>(&dialog);
        ASSERT_NE(wizard, nullptr) << "not a wizard: " << dialog.metaObject()->className();
        while (wizard->NextButton()->isVisible()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->NextButton()->isEnabled(); }));
            QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->FinishButton()->isEnabled(); }));
        QTest::mouseClick(wizard->FinishButton(), Qt::LeftButton);
    }
};

TEST_F(ObjectWizards, ALogoFromTheWizardTakesNewTextInEditObject) {
    Answer([](QWidget& wizard) {
        TypeLogoText(wizard, "Web");
        FinishWizard(wizard);
    });
    Choose(kCmdLogoWizard);
    ASSERT_EQ(doc()->GetObjectStack().GetCount(), 1);
    auto* logo = dynamic_cast<CComLogo*>(doc()->GetObjectStack().GetHead());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetText(), "Web\r\n");
    EXPECT_EQ(doc()->GetSelection().GetHead(), logo);
    EXPECT_EQ(history().GetPosition(), 1);
    const ObjectLook made = LookOf(logo);
    ASSERT_GT(made.w, 0);

    Choose(ID_EDIT_OBJECT);
    CComPropFrame* window = view()->GetPropFrame(kPropLogo);
    ASSERT_TRUE(window && window->isVisible());
    TypeLogoText(*window, "Web pages");
    // The logo follows the text after the typing pause, as one undo step.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logo->GetText() == "Web pages\r\n"; }));
    EXPECT_GT(LookOf(logo).w, made.w);
    EXPECT_EQ(history().GetPosition(), 2);

    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(logo->GetText(), "Web\r\n");
    const ObjectLook undone = LookOf(logo);
    EXPECT_EQ(std::tie(undone.x, undone.y, undone.w, undone.h),
              std::tie(made.x, made.y, made.w, made.h));
    Choose(ID_EDIT_UNDO);
    EXPECT_TRUE(doc()->GetObjectStack().IsEmpty());
}

} // namespace
