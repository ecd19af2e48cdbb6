/*
 * Exercises the whole property sheet and the wizard with real document objects. A sheet fills its
 * pages from an object and writes back only the page that is active, while the wizard builds its
 * own object as the pages change and shows it in a preview. The last test runs the wizard through
 * a document command and checks that finishing adds one undoable step. Page timers are called by
 * hand where the pause itself is not under test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "composer/dialogs/com_image_pane.h"
#include "composer/dialogs/com_item_view.h"
#include "composer/dialogs/com_logo_effect_page.h"
#include "composer/dialogs/com_logo_outline_page.h"
#include "composer/dialogs/com_logo_text_page.h"
#include "composer/dialogs/com_prop_color_page.h"
#include "composer/dialogs/com_prop_sheet.h"
#include "composer/dialogs/com_shape_page.h"
#include "composer/dialogs/com_wizard_dialog.h"
#include "composer/dialogs/prop_gallery_fixture.h"
#include "composer/document/com_button.h"
#include "composer/document/com_logo.h"
#include "composer/document/com_logo_effect.h"
#include "composer/document/com_logo_outline.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_commands.h"
#include "composer/res/com_messages.h"
#include "platform/help/help_service.h"
#include "support/busy_machine.h"

namespace {

std::vector<QString> tab_titles(const CComPropSheet& sheet) {
    std::vector<QString> titles;
    for (int i = 0; i < sheet.Tabs()->count(); ++i)
        titles.push_back(sheet.Tabs()->tabText(i));
    return titles;
}

/// A logo with two lines of text in a 12-point bold face, spaced, right-aligned, with a
/// hollow outline, an emboss and a linear gradient.
std::unique_ptr<CComLogo> styled_logo() {
    auto logo = std::make_unique<CComLogo>();
    // The logo keeps its lines with CR LF, including after the last one. The page shows them with
    // plain line feeds and no trailing break, and applying adds the CR LF again.
    logo->SetText("Hello\r\nWorld\r\n");
    LOGFONT font;
    logo->GetLogFont(font);
    // At 96 dots per inch a height of 16 is 16 * 72 / 96 = 12 points, the size the text page must
    // show.
    font.lfHeight = -16;
    font.lfWeight = 700;
    logo->SetLogFont(font);
    // The text page shows these two as tracking 5 and leading -3.
    logo->SetMargin(5, -3);
    logo->SetFormat(2);
    const CComLogoOutlineHollow hollow(2, 0x0000FF00);
    logo->SetOutline(&hollow);
    const CComLogoEffectEmboss emboss(2, 0);
    logo->SetEffect(&emboss);
    CComTexGradLinear linear;
    logo->SetTexture(&linear);
    return logo;
}

} // namespace

TEST(PropSheet, EachKindHasItsPagesAndHelp) {
    PropGallery gallery;
    struct Case {
        int kind;
        std::vector<QString> titles;
        std::vector<uint32_t> help;
    };
    // A help number is 0x20000 plus the page's own number, the one its change messages carry. The
    // first is 131072 + 213 = 131285. The colour page has the same number in every sheet that
    // contains it.
    const Case cases[] = {
        {kPropLogo,
         {"Text and Font", "Color", "Outline", "Logo Effect"},
         {0x20000 + 213, 0x20000 + 214, 0x20000 + 215, 0x20000 + 216}},
        {kPropButton, {"Shape", "Color"}, {0x20000 + 218, 0x20000 + 214}},
        {kPropFrame, {"Shape", "Color"}, {0x20000 + 221, 0x20000 + 214}},
        {kPropNone, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CComPropSheet sheet(QStringLiteral("Object Properties"), nullptr, c.kind);
        EXPECT_EQ(tab_titles(sheet), c.titles);
        for (int i = 0; i < int(c.help.size()); ++i) {
            // The help number follows the active page, so each page has to be made active before
            // it is read.
            sheet.SetActivePage(i);
            EXPECT_EQ(sheet.HelpContext(), c.help[size_t(i)]);
        }
    }
    CComWizardDialog wizard(QStringLiteral("Edit Button Object"), nullptr, kPropButton);
    EXPECT_EQ(tab_titles(wizard),
              (std::vector<QString>{"Button Wizard (Shape)", "Button Wizard (Color)"}));
    // The caption passed in is not the one shown: the wizard takes its title from the active page.
    EXPECT_EQ(wizard.windowTitle(), "Button Wizard (Shape)");
}

TEST(PropSheet, TheModelessSheetsHelpButtonOpensTheActivePagesHelp) {
    PropGallery gallery;
    platform::HelpService& help = platform::HelpService::instance();
    // Keeps a help viewer from being started. The service still records the request, which is what
    // the test reads.
    help.set_opener([](const std::filesystem::path&) { return false; });
    CComPropDialog sheet(nullptr, kPropLogo);
    sheet.show();
    ASSERT_TRUE(sheet.HelpButton()->isVisible());
    sheet.SetActivePage(2);
    sheet.HelpButton()->click();
    EXPECT_EQ(help.last_request(), (platform::HelpRequest{platform::HELP_CONTEXT, 0x20000 + 215}));
}

TEST(PropSheet, LoadingALogoFillsEveryPage) {
    PropGallery gallery;
    auto logo = styled_logo();
    CComPropSheet sheet(QStringLiteral("Object Properties"), nullptr, kPropLogo);
    sheet.show();
    // Fills all four pages, not just the active one, because the user may turn to any of them
    // before applying.
    sheet.LoadFromLogo(*logo);

    const ComLogoTextValues& text = sheet.TextPage()->Values();
    EXPECT_EQ(text.text, "Hello\nWorld");
    EXPECT_EQ(text.size, 12);
    EXPECT_TRUE(text.bold);
    EXPECT_EQ(text.tracking, 5);
    EXPECT_EQ(text.leading, -3);
    EXPECT_EQ(text.alignment, 2);
    EXPECT_EQ(sheet.TextPage()->TextEdit()->toPlainText(), "Hello\nWorld"); // the active page
    EXPECT_EQ(sheet.ColorPage()->GetMode(), CComPropColorPage::kGradation);
    EXPECT_EQ(sheet.OutlinePage()->GetKind(), 2);
    EXPECT_EQ(sheet.OutlinePage()->GetOutline()->GetColor(), 0x0000FF00u);
    EXPECT_EQ(sheet.EffectPage()->GetKind(), 5);
    EXPECT_EQ(sheet.EffectPage()->GetEffect()->GetDirection(), 0);
    // Filling the controls must not count as editing, or a freshly loaded page would look changed.
    EXPECT_FALSE(sheet.TextPage()->IsModified());
}

TEST(PropSheet, OnlyTheActivePageIsApplied) {
    PropGallery gallery;
    auto logo = styled_logo();
    CComPropSheet sheet(QStringLiteral("Object Properties"), nullptr, kPropLogo);
    sheet.LoadFromLogo(*logo);
    // Two pages now differ from the logo, but only the colour page is active when the sheet is
    // applied, so the text has to stay as it was.
    sheet.TextPage()->Values().text = "Changed";
    platform::SendMessage(sheet.ColorPage(), WM_COM_SETCOLOR, 0x00112233, 0);
    sheet.SetActivePage(1);
    sheet.ApplyToObject(*logo, 1);
    EXPECT_EQ(logo->GetText(), "Hello\r\nWorld\r\n");
    EXPECT_TRUE(logo->GetTexture()->IsKindOf(&CComTexColor::runtimeClass));
    EXPECT_EQ(logo->GetTexture()->GetColor1(), 0x00112233u);

    sheet.SetActivePage(2);
    // Kind 0 is no outline; applying it removes the hollow outline the logo had.
    platform::SendMessage(sheet.OutlinePage(), WM_COM_ITEMSELECTED, 0, 0);
    sheet.ApplyToLogo(*logo);
    EXPECT_EQ(logo->GetOutline(), nullptr);

    // The text set at the start is still held by its page and reaches the logo once that page is
    // active.
    sheet.SetActivePage(0);
    sheet.ApplyToLogo(*logo);
    EXPECT_EQ(logo->GetText(), "Changed\r\n");
}

TEST(PropSheet, AFrameShapeSetsItsModeAndAMissingShapeChangesNothing) {
    PropGallery gallery;
    CComPropSheet sheet(QStringLiteral("Object Properties"), nullptr, kPropFrame);
    sheet.show();
    CComFramePropStylePage& page = *sheet.FramePage();
    CComFrame frame;
    for (size_t i = 0; i < page.Items().size(); ++i) {
        platform::SendMessage(&page, WM_COM_ITEMSELECTED, i, 0);
        sheet.ApplyToFrame(frame, 0);
        EXPECT_EQ(frame.GetPathName(), page.Items()[i].GetPath());
        // Shapes of group 1, the ones the page fits, get composite mode 9, and the others get 2.
        EXPECT_EQ(frame.GetCompositeMode(), page.Items()[i].GetGroup() == 1 ? 9 : 2);
    }
    // Measured after the loop, so it belongs to the last shape applied, which is item 1.
    RECT before;
    frame.GetBoundRect(before);
    // The file goes away after the page has listed it, so the item can still be chosen but its
    // picture can no longer be read. The frame must then keep the path, picture and width of item
    // 1.
    std::filesystem::remove(page.Items()[0].GetPath());
    platform::SendMessage(&page, WM_COM_ITEMSELECTED, 0, 0);
    sheet.ApplyToFrame(frame, 1);
    RECT after;
    frame.GetBoundRect(after);
    EXPECT_EQ(frame.GetPathName(), page.Items()[1].GetPath());
    EXPECT_NE(frame.GetImage(kSourceImage), nullptr);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
}

TEST(Wizard, LogoNextWaitsForTextAndThePreviewShowsTheLogo) {
    PropGallery gallery;
    CComWizardDialog wizard(QStringLiteral("Edit Logo Object"), nullptr, kPropLogo);
    wizard.show();
    // The wizard hides the automatic size check. isHidden is true only for a widget that was
    // itself hidden, not for one that is invisible because its parent is.
    EXPECT_TRUE(wizard.TextPage()->AutoSizeCheck()->isHidden());
    EXPECT_FALSE(wizard.NextButton()->isEnabled());
    EXPECT_FALSE(wizard.BackButton()->isEnabled());
    EXPECT_FALSE(wizard.FinishButton()->isVisible());

    QTest::keyClicks(wizard.TextPage()->TextEdit(), "Logo");
    // Applies the typed text, which makes the wizard create its object and draw the preview.
    wizard.TextPage()->OnTimer(CComLogoPropTextPage::kTextTimer);
    EXPECT_TRUE(wizard.NextButton()->isEnabled());
    ASSERT_TRUE(wizard.GetObject());
    EXPECT_EQ(static_cast<CComLogo*>(wizard.GetObject())->GetText(), "Logo\r\n");
    RECT bound;
    wizard.GetObject()->GetBoundRect(bound);
    // The preview picture is exactly as large as the object's bounding rectangle, without scaling
    // or border.
    EXPECT_EQ(wizard.Preview()->Picture().size(),
              QSize(bound.right - bound.left, bound.bottom - bound.top));

    // Through the pages to the last, which offers Finish.
    for (int i = 1; i < 4; ++i) {
        wizard.NextButton()->click();
        EXPECT_EQ(wizard.GetActiveIndex(), i);
        EXPECT_TRUE(wizard.BackButton()->isEnabled());
    }
    EXPECT_TRUE(wizard.FinishButton()->isVisible());
    EXPECT_TRUE(wizard.FinishButton()->isEnabled());
    EXPECT_FALSE(wizard.NextButton()->isVisible());
    wizard.FinishButton()->click();
    // The dialog's result is how a caller tells finishing from cancelling.
    EXPECT_EQ(wizard.result(), ID_WIZFINISH);
}

TEST(Wizard, AltNRightAfterTypingGoesNextWithTheTextAsTyped) {
    PropGallery gallery;
    CComWizardDialog wizard(QStringLiteral("Edit Logo Object"), nullptr, kPropLogo);
    wizard.show();
    // Alt with a letter reaches a button as a shortcut only in the active window, so the keys must
    // wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard, test_support::kBusyMachineWaitMs));
    QPlainTextEdit* text = wizard.TextPage()->TextEdit();
    // No pause after the keys: the page's timer has not fired.
    QTest::keyClicks(text, "Ab");
    EXPECT_TRUE(wizard.NextButton()->isEnabled());
    // Sent to the text box, which has the focus. It must leave the combination to the button and
    // not insert an n.
    QTest::keyClick(text, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(text->toPlainText(), "Ab");
    // The mnemonic clicks its button the way a press shows, a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.GetActiveIndex() == 1; },
                                test_support::kBusyMachineWaitMs));
    // Leaving the page applied the typing at once.
    EXPECT_EQ(static_cast<CComLogo*>(wizard.GetObject())->GetText(), "Ab\r\n");

    // A letter with Alt that no button takes is not typed either.
    wizard.BackButton()->click();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(text->toPlainText(), "Ab");
    // Emptied, the text leaves Next disabled at once.
    text->selectAll();
    QTest::keyClick(text, Qt::Key_Delete);
    EXPECT_FALSE(wizard.NextButton()->isEnabled());
}

TEST(Wizard, ButtonWaitsForAShapeAndPreviewsIt) {
    PropGallery gallery;
    CComWizardDialog wizard(QStringLiteral("Edit Button Object"), nullptr, kPropButton);
    wizard.show();
    EXPECT_EQ(wizard.ButtonPage()->GroupCombo()->currentText(), "All");
    EXPECT_FALSE(wizard.NextButton()->isEnabled());
    // Stands for choosing the first shape in the strip. It enables Next, and the preview takes on
    // the size of that shape's picture.
    platform::SendMessage(wizard.ButtonPage(), WM_COM_ITEMSELECTED, 0, 0);
    EXPECT_TRUE(wizard.NextButton()->isEnabled());
    EXPECT_EQ(wizard.Preview()->Picture().size(), QSize(20, 16));
}

TEST(Wizard, FinishInsertsTheObjectAsOneStepAndCancelNothing) {
    PropGallery gallery;
    CComposerDoc doc(16);
    ASSERT_TRUE(doc.OnNewDocument());
    bool finish = true;
    ComCommandHooks hooks;
    hooks.object_wizard = [&](int kind) -> CComDib* {
        // Queued before the wizard opens because RunObjectWizard does not return until the dialog
        // closes. The callback therefore runs inside the dialog's own event loop and finds the
        // wizard as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* wizard = dynamic_cast<CComWizardDialog*>(QApplication::activeModalWidget());
            if (!wizard) return;
            QTest::keyClicks(wizard->TextPage()->TextEdit(), "New");
            wizard->TextPage()->OnTimer(CComLogoPropTextPage::kTextTimer);
            if (finish)
                wizard->done(ID_WIZFINISH);
            else
                wizard->reject();
        });
        return RunObjectWizard(nullptr, kind);
    };
    CComDocCommands commands(doc, hooks);
    ASSERT_TRUE(commands.IsEnabled(kCmdLogoWizard));

    // Cancelled first, while the document is still empty, so that any object or undo step left
    // behind would show.
    finish = false;
    commands.Run(kCmdLogoWizard);
    EXPECT_TRUE(doc.GetObjectStack().IsEmpty());
    EXPECT_FALSE(doc.GetUndoManager().CanUndo());

    finish = true;
    commands.Run(kCmdLogoWizard);
    ASSERT_EQ(doc.GetObjectStack().GetCount(), 1);
    auto* logo = dynamic_cast<CComLogo*>(doc.GetObjectStack().GetHead());
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->GetText(), "New\r\n");
    EXPECT_EQ(doc.GetSelection().GetHead(), logo);
    RECT bound;
    logo->GetBoundRect(bound);
    EXPECT_EQ(bound.left, 0);
    EXPECT_EQ(bound.top, 0);
    // Inserting the logo and selecting it make up a single step, so one Undo empties the document
    // again.
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), 1);
    doc.GetUndoManager().Undo();
    EXPECT_TRUE(doc.GetObjectStack().IsEmpty());
}
