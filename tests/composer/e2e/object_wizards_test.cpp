// Logos, buttons and photo frames made with their wizards and changed in Edit Object.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPlainTextEdit>
#include <QSlider>

#include <utility>

#include "composer/dialogs/com_item_view.h"
#include "composer/dialogs/com_logo_effect_page.h"
#include "composer/dialogs/com_prop_color_page.h"
#include "composer/dialogs/com_prop_sheet.h"
#include "composer/dialogs/com_shape_page.h"
#include "composer/dialogs/com_wizard_dialog.h"
#include "composer/dialogs/prop_gallery_fixture.h"
#include "composer/document/com_button.h"
#include "composer/document/com_logo.h"
#include "composer/document/com_logo_effect.h"
#include "composer/document/com_tex_image.h"
#include "composer/document/document_commands.h"
#include "composer_session.h"
#include "support/busy_machine.h"
#include "toolkit/memory/picture_memory.h"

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
    /// A logo made with the Logo Wizard and opened in Edit Object on its effect page; nulls
    /// (with the failure reported) when that did not work.
    std::pair<CComLogo*, CComLogoPropEffectPage*> LogoOnItsEffectPage() {
        Answer([](QWidget& wizard) {
            TypeLogoText(wizard, "Logo");
            FinishWizard(wizard);
        });
        Choose(kCmdLogoWizard);
        auto* logo = dynamic_cast<CComLogo*>(doc()->GetObjectStack().GetHead());
        EXPECT_NE(logo, nullptr);
        Choose(ID_EDIT_OBJECT);
        CComPropFrame* window = view()->GetPropFrame(kPropLogo);
        EXPECT_TRUE(window && window->isVisible());
        if (!logo || !window) return {nullptr, nullptr};
        CComPropSheet* sheet = window->Sheet();
        sheet->SetActivePage(3);
        return {logo, sheet->EffectPage()};
    }
    /// A gallery with one button shape and one photo frame shape, as installed.
    void InstallShapes() {
        const std::filesystem::path top = sandbox.folder() / "suite";
        platform::RegistryCreateKey(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot);
        platform::RegistryKey key;
        key.open(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot, platform::KEY_ALL_ACCESS);
        key.set_value("Top", platform::RegistryValue::string(top.string()));
        PropGallery::picture(top / "Gallery/Data/Button/Circle/ring.tif");
        PropGallery::picture(top / "Gallery/Data/Frame/Solid/bevel.tif");
    }
    /// Picks the first shape of a wizard's shape page with a click on it.
    static void PickFirstShape(QWidget& wizard) {
        auto* sheet = dynamic_cast<CComWizardDialog*>(&wizard);
        CComShapePropPage* page = sheet->ButtonPage();
        if (!page) page = sheet->FramePage();
        ASSERT_NE(page, nullptr);
        CComItemView* strip = page->Strip();
        const QSize cell = strip->GetCellSize();
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {},
                          QPoint(cell.width() / 2, cell.height() / 2));
        ASSERT_GE(strip->GetSelectedIndex(), 0);
    }
    /// Runs the button or photo frame wizard with its first shape picked.
    void ShapeFromWizard(uint32_t command) {
        Answer([](QWidget& wizard) {
            PickFirstShape(wizard);
            FinishWizard(wizard);
        });
        Choose(command);
    }
    /// Goes through a wizard's pages with Next (each enabled once its page is complete)
    /// and presses Finish.
    static void FinishWizard(QWidget& dialog) {
        auto* wizard = dynamic_cast<CComWizardDialog*>(&dialog);
        ASSERT_NE(wizard, nullptr) << "not a wizard: " << dialog.metaObject()->className();
        // A page that never completes fails the test and cancels the wizard.
        auto wait_for = [wizard](QPushButton* button) {
            if (QTest::qWaitFor([button] { return button->isEnabled(); },
                                test_support::kBusyMachineWaitMs))
                return true;
            ADD_FAILURE() << "the wizard's " << button->text().toStdString() << " stays disabled";
            wizard->reject();
            return false;
        };
        while (wizard->NextButton()->isVisible()) {
            if (!wait_for(wizard->NextButton())) return;
            QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
        }
        if (wait_for(wizard->FinishButton()))
            QTest::mouseClick(wizard->FinishButton(), Qt::LeftButton);
    }
};

TEST_F(ObjectWizards, ALogoFromTheWizardTakesNewTextInEditObject) {
    Answer([](QWidget& wizard) {
        TypeLogoText(wizard, "Logo");
        FinishWizard(wizard);
    });
    Choose(kCmdLogoWizard);
    ASSERT_EQ(doc()->GetObjectStack().GetCount(), 1);
    auto* logo = dynamic_cast<CComLogo*>(doc()->GetObjectStack().GetHead());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetText(), "Logo\r\n");
    EXPECT_EQ(doc()->GetSelection().GetHead(), logo);
    EXPECT_EQ(history().GetPosition(), 1);
    const ObjectLook made = LookOf(logo);
    ASSERT_GT(made.w, 0);

    Choose(ID_EDIT_OBJECT);
    CComPropFrame* window = view()->GetPropFrame(kPropLogo);
    ASSERT_TRUE(window && window->isVisible());
    TypeLogoText(*window, "Web pages");
    // The logo follows the text after the typing pause, as one undo step.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logo->GetText() == "Web pages\r\n"; },
                                test_support::kBusyMachineWaitMs));
    EXPECT_GT(LookOf(logo).w, made.w);
    EXPECT_EQ(history().GetPosition(), 2);

    // Undo brings back the logo exactly, pixels included. Each test runs in a process of
    // its own under ctest, so this also holds for the first logo a fresh program draws,
    // before anything else has been opened or drawn.
    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(logo->GetText(), "Logo\r\n");
    EXPECT_EQ(LookOf(logo), made);
    Choose(ID_EDIT_UNDO);
    EXPECT_TRUE(doc()->GetObjectStack().IsEmpty());
}

// A picture fill chosen through the Color page's Other... button is refused, with the
// picture's size and the memory it needs, when the memory left cannot hold it; the logo's
// fill stays. With the room for it, the same picture becomes the fill.
TEST_F(ObjectWizards, APictureFillTheMemoryCannotHoldIsRefusedInEditObject) {
    WritePicture(file("fill.png"), 64, 48);
    const auto [logo, effects] = LogoOnItsEffectPage();
    ASSERT_NE(effects, nullptr);
    CComPropSheet* sheet = view()->GetPropFrame(kPropLogo)->Sheet();
    sheet->SetActivePage(1);
    CComPropColorPage* page = sheet->ColorPage();
    ASSERT_NE(page, nullptr);
    page->GroupCombo()->setCurrentIndex(2); // Texture
    ASSERT_TRUE(page->OtherButton()->isEnabled());

    // The 64 x 48 picture takes 12 KB at 4 bytes a pixel.
    struct SmallRoom {
        SmallRoom() {
            SetMemoryRoomSource([] { return MemoryRoom{100, -1}; });
        }
        ~SmallRoom() { SetMemoryRoomSource(nullptr); }
    };
    {
        const SmallRoom room;
        Answer(ChooseFile(file("fill.png")));
        AnswerMessage();
        QTest::mouseClick(page->OtherButton(), Qt::LeftButton);
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("the picture is 64 x 48 pixels and needs 1 MB of memory "
                                     "to open, but only 0 MB is free"))
        << messages[0].toStdString();
    EXPECT_FALSE(page->GetTexture()->IsKindOf(&CComTexImage::runtimeClass));

    Answer(ChooseFile(file("fill.png")));
    QTest::mouseClick(page->OtherButton(), Qt::LeftButton);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(page->GetTexture()->IsKindOf(&CComTexImage::runtimeClass));
    sheet->window()->hide();
}

/// How many pixels of the image's outermost rows and columns are not fully transparent.
int OpaqueEdgePixels(const dDirectImage& image) {
    const int w = image.width(), h = image.height();
    int edge = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && image.pixels(y)[x] >> 24 != 0)
                ++edge;
    return edge;
}

TEST_F(ObjectWizards, ASoftShadowChosenInEditObjectFadesOutInsideTheLogo) {
    const std::pair<CComLogo*, CComLogoPropEffectPage*> made = LogoOnItsEffectPage();
    CComLogo* logo = made.first;
    CComLogoPropEffectPage* page = made.second;
    ASSERT_TRUE(logo && page);
    // The shadow, then its softness and offset one after the other: each change is
    // applied after its pause, while the logo may still be rendering the one before.
    // (The strip's thumbnails come from an installed gallery; the kind is chosen as the
    // strip's selection chooses it.)
    page->SetKind(3, true, nullptr);
    page->StrengthSlider()->setValue(3);
    page->XSlider()->setValue(8);
    page->YSlider()->setValue(8);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const CComLogoEffect* effect = logo->GetEffect();
            return effect && effect->GetLevel() == 3 && effect->GetOffset().y == 8;
        },
        test_support::kBusyMachineWaitMs));
    logo->Render();
    const dDirectImage* image = logo->GetImage(kSourceImage);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(OpaqueEdgePixels(*image), 0);
    // The canvas shows the new logo only: where the first one's text stood, the new one's
    // pad is clear (the text moved in by its wider pad).
    const QImage shown = view()->viewport()->grab().toImage();
    int red = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const QColor c = shown.pixelColor(CanvasPoint(x, y));
            red += c.red() > 160 && c.green() < 96;
        }
    EXPECT_EQ(red, 0);
}

TEST_F(ObjectWizards, ABlurredOrMotionBlurredLogoFadesOutInsideItsBounds) {
    const std::pair<CComLogo*, CComLogoPropEffectPage*> made = LogoOnItsEffectPage();
    CComLogo* logo = made.first;
    CComLogoPropEffectPage* page = made.second;
    ASSERT_TRUE(logo && page);
    // Blur and motion blur (each of its directions) at their strongest.
    struct Case {
        int kind;
        const char* name;
        int direction;
    };
    const Case cases[] = {{1, "blur", 0},
                          {2, "motion blur", 0},
                          {2, "motion blur", 1},
                          {2, "motion blur", 2},
                          {2, "motion blur", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", direction " << c.direction);
        page->SetKind(c.kind, true, nullptr);
        page->StrengthSlider()->setValue(5);
        if (QAbstractButton* button = page->Directions()->button(c.direction)) button->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const CComLogoEffect* effect = logo->GetEffect();
                return effect &&
                       effect->GetRuntimeClass() == page->GetEffect()->GetRuntimeClass() &&
                       effect->GetLevel() == 5 &&
                       effect->GetDirection() == page->GetEffect()->GetDirection();
            },
            test_support::kBusyMachineWaitMs));
        logo->Render();
        const dDirectImage* image = logo->GetImage(kSourceImage);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(OpaqueEdgePixels(*image), 0);
    }
}

TEST_F(ObjectWizards, AButtonAndAPhotoFrameFromTheirWizards) {
    InstallShapes();
    WritePicture(file("photo.png"), 80, 60);
    Open(file("photo.png"));
    ShapeFromWizard(kCmdButtonWizard);
    ASSERT_EQ(doc()->GetObjectStack().GetCount(), 2);
    auto* button = dynamic_cast<CComButton*>(doc()->GetObjectStack().GetHead());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(dynamic_cast<CComFrame*>(button), nullptr);
    const ObjectLook made_button = LookOf(button);
    EXPECT_GT(made_button.w, 0);
    EXPECT_FALSE(made_button.pixels.empty());
    EXPECT_EQ(history().GetPosition(), 1);

    // A photo frame made while the picture is selected takes the picture's place.
    ClickCanvas(400, 300);
    ClickCanvas(5, 55); // the picture, below the button
    ASSERT_EQ(doc()->GetSelectedImage(), doc()->GetObjectStack().GetTail());
    ShapeFromWizard(kCmdFrameWizard);
    ASSERT_EQ(doc()->GetObjectStack().GetCount(), 3);
    auto* frame = dynamic_cast<CComFrame*>(doc()->GetObjectStack().GetHead());
    ASSERT_NE(frame, nullptr);
    const ObjectLook made_frame = LookOf(frame);
    EXPECT_EQ(std::tie(made_frame.x, made_frame.y, made_frame.w, made_frame.h),
              std::make_tuple(0, 0, 80, 60));
    EXPECT_EQ(doc()->GetSelection().GetHead(), frame);
    EXPECT_EQ(history().GetPosition(), 2);

    Choose(ID_EDIT_UNDO);
    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(doc()->GetObjectStack().GetCount(), 1);
}
} // namespace
