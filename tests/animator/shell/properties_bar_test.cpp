// The properties bar in the running program: its controls reach the frame as one undo step
// each, its palette buttons open the real palette dialogs, and Pick takes the transparent
// colour with a click on the animation.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/settings/anm_app_preferences.h"
#include "animator/shell/anm_app.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_palette_dialogs.h"
#include "animator/shell/anm_palette_file.h"
#include "animator/shell/anm_palette_grid.h"
#include "animator/shell/anm_properties_bar.h"
#include "animator/shell/dialog_script.h"
#include "animator/utils/preset_palettes.h"
#include "animator/views/anm_view.h"
#include "animator/views/view_fixtures.h"
#include "core/model/colormap.h"
#include "platform/idle/idle_updates.h"
#include "platform/settings/registry.h"
#include "support/busy_machine.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using anm_shell_test::DialogScript;

class PropertiesBarProgram : public ::testing::Test {
  protected:
    TempDir scratch_;
    fs::path folder_ = scratch_.path;

    void SetUp() override {
        ::setenv(platform::kSettingsRootVariable, folder_.c_str(), 1);
        // Qt's own file dialog, which the test can answer, whatever the desktop offers.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
        CAnmDoc source;
        anm_view_test::MakeThreeFrames(source);
        // The frames' four colours (black, red, green, blue) as the global palette.
        dColormap colours(4);
        colours.set_color(0, 0, 0, 0, 255);
        colours.set_color(1, 230, 40, 40, 255);
        colours.set_color(2, 40, 200, 60, 255);
        colours.set_color(3, 50, 80, 230, 255);
        ASSERT_TRUE(source.GetAttributeFrame()->SetColormap(colours));
        const fs::path path = folder_ / "three.gif";
        ASSERT_TRUE(source.FileSaveAs(path));
        AnmAppPrompts prompts;
        prompts.ask_save = [](const std::string&) { return platform::SaveAnswer::no; };
        prompts.message = [this](const QString& text) { messages_.push_back(text); };
        app_.SetPrompts(prompts);
        ASSERT_TRUE(app_.InitInstance({"Animator", QString::fromStdString(path.string())}));
        doc_ = app_.GetActive().doc;
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override { ::unsetenv(platform::kSettingsRootVariable); }

    /// Makes `row` the current frame and shows the bar with its page.
    CAnmPropertiesBar& show(int row) {
        anm_view_test::MakeCurrent(*doc_, row);
        CMainFrame& frame = *app_.GetMainFrame();
        frame.ShowPropertiesBar(true);
        platform::RunIdleUpdate();
        return *frame.GetPropertiesBar();
    }
    int steps() { return doc_->GetUndoManager().GetPosition(); }
    void undo() { ASSERT_TRUE(app_.GetRouter().Execute(ID_ANM_UNDO)); }
    AttributeFrame& attribute() { return *doc_->GetAttributeFrame(); }
    ImageFrame& image(int row) { return *static_cast<ImageFrame*>(doc_->GetFrameAt(row)); }

    std::vector<QString> messages_;
    CAnmApp app_;
    CAnmDoc* doc_ = nullptr;
};

void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton);
}

void click_cell(CAnmPaletteGrid* grid, int index) {
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->GetCellRect(index).center());
}

QPushButton* ok_button(QDialog* dialog) {
    return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

// With no animation open the bar shows no page, so nothing in it can be edited.
TEST(PropertiesBar, WithoutAnAnimationItShowsNoControl) {
    CAnmPropertiesBar bar;
    bar.show();
    bar.OnUpdateCmdUI();
    EXPECT_EQ(bar.GetShownPage(), CAnmPropertiesBar::pageNone);
    for (QWidget* control : bar.findChildren<QAbstractSpinBox*>())
        EXPECT_FALSE(control->isVisible()) << control->objectName().toStdString();
    for (QWidget* control : bar.findChildren<QAbstractButton*>())
        EXPECT_FALSE(control->isVisible()) << control->objectName().toStdString();
}

TEST_F(PropertiesBarProgram, TheAttributePageFollowsItsSwitchesAndRecordsEachChange) {
    CAnmPropertiesBar& bar = show(0);
    ASSERT_EQ(bar.GetShownPage(), CAnmPropertiesBar::pageAttribute);
    EXPECT_EQ(bar.GetCaption(), "Animation attributes");
    ASSERT_TRUE(attribute().HasGlobalPalette());
    EXPECT_EQ(bar.spin(kPropBackgroundIndex)->maximum(), 3);
    EXPECT_TRUE(bar.button(kPropGlobalEdit)->isEnabled());

    // A background index typed into the box; one beyond the palette is held at its end.
    const int before = steps();
    bar.spin(kPropBackgroundIndex)->setValue(0);
    bar.ApplyControl(kPropBackgroundIndex);
    EXPECT_EQ(attribute().GetBackgroundIndex(), 0);
    EXPECT_EQ(steps(), before + 1);

    // Turning the global palette off gives every frame a palette of its own and disables
    // the palette controls; one undo brings both back.
    click(bar.check(kPropGlobalPalette));
    EXPECT_FALSE(attribute().HasGlobalPalette());
    EXPECT_EQ(steps(), before + 2);
    for (int row : {1, 2, 3})
        EXPECT_TRUE(image(row).HasLocalPalette());
    EXPECT_FALSE(bar.button(kPropGlobalEdit)->isEnabled());
    EXPECT_FALSE(bar.button(kPropBackgroundButton)->isEnabled());
    EXPECT_FALSE(bar.spin(kPropBackgroundIndex)->isEnabled());
    undo();
    app_.GetMainFrame()->OnIdle();
    EXPECT_TRUE(attribute().HasGlobalPalette());
    EXPECT_TRUE(bar.check(kPropGlobalPalette)->isChecked());
    EXPECT_TRUE(bar.button(kPropGlobalEdit)->isEnabled());
}

TEST_F(PropertiesBarProgram, TheBackgroundButtonPicksTheIndexInTheColourPalette) {
    CAnmPropertiesBar& bar = show(0);
    const int before = steps();
    ASSERT_EQ(attribute().GetBackgroundIndex(), 1);
    int shownCount = -1;
    DialogScript script;
    script.Then<CAnmColorIndexDlg>([&](CAnmColorIndexDlg* dialog) {
        shownCount = dialog->GetGrid()->GetCount();
        EXPECT_EQ(dialog->GetGrid()->GetSelection(), 1);
        click_cell(dialog->GetGrid(), 0);
    });
    click(bar.button(kPropBackgroundButton));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(shownCount, 4);
    EXPECT_EQ(attribute().GetBackgroundIndex(), 0);
    EXPECT_EQ(bar.spin(kPropBackgroundIndex)->value(), 0);
    EXPECT_EQ(steps(), before + 1);
    undo();
    app_.GetMainFrame()->OnIdle();
    EXPECT_EQ(attribute().GetBackgroundIndex(), 1);
    EXPECT_EQ(bar.spin(kPropBackgroundIndex)->value(), 1);

    // Cancel changes nothing.
    DialogScript cancel;
    cancel.Then<CAnmColorIndexDlg>([](CAnmColorIndexDlg* dialog) { dialog->reject(); });
    click(bar.button(kPropBackgroundButton));
    EXPECT_TRUE(cancel.Done());
    EXPECT_EQ(attribute().GetBackgroundIndex(), 1);
    EXPECT_EQ(steps(), before);
}

TEST_F(PropertiesBarProgram, TheGlobalEditButtonSavesAPaletteFileAndTakesAPreset) {
    CAnmPropertiesBar& bar = show(0);
    const int before = steps();
    const fs::path ctb = folder_ / "six.ctb";
    const int presetRow = 1;
    DialogScript script;
    script
        .Then<CAnmEditPaletteDlg>([](CAnmEditPaletteDlg* dialog) {
            EXPECT_EQ(dialog->GetGrid()->GetCount(), 4);
            click(dialog->Button(kPaletteAdd));
            click(dialog->Button(kPaletteAdd));
            click(dialog->Button(kPaletteSave));
        })
        .Then<QFileDialog>([&](QFileDialog* dialog) {
            dialog->selectFile(QString::fromStdString(ctb.string()));
            QMetaObject::invokeMethod(dialog, "accept");
        })
        .Then<CAnmEditPaletteDlg>(
            [](CAnmEditPaletteDlg* dialog) { click(dialog->Button(kPaletteSelect)); })
        .Then<CAnmPresetPaletteDlg>([&](CAnmPresetPaletteDlg* dialog) {
            dialog->findChild<QComboBox*>()->setCurrentIndex(presetRow);
            click(ok_button(dialog));
        })
        .Then<CAnmEditPaletteDlg>([](CAnmEditPaletteDlg* dialog) { click(ok_button(dialog)); })
        .Then<QMessageBox>([](QMessageBox* box) {
            EXPECT_TRUE(box->text().startsWith("This operation effects all the frames"));
            box->button(QMessageBox::Yes)->click();
        });
    click(bar.button(kPropGlobalEdit));
    ASSERT_TRUE(script.Done());

    dColormap saved;
    ASSERT_TRUE(LoadPaletteFile(ctb, saved));
    EXPECT_EQ(saved.size(), 6);
    dColormap preset;
    ASSERT_TRUE(MakePresetPalette(preset, GetPresetPaletteTable()[presetRow].type));
    EXPECT_EQ(attribute().GetColormap().size(), preset.size());
    EXPECT_EQ(steps(), before + 1);
    app_.GetMainFrame()->OnIdle();
    EXPECT_EQ(bar.spin(kPropBackgroundIndex)->maximum(), preset.size() - 1);
    undo();
    EXPECT_EQ(attribute().GetColormap().size(), 4);

    // The saved file serves the "use a custom palette" preference of new animations.
    AnmAppPreferences().global_palette_type = 2;
    AnmAppPreferences().custom_palette_filename = ctb.string();
    CAnmDoc* fresh = app_.OnFileNew();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetAttributeFrame()->GetColormap().size(), 6);
    AnmAppPreferences().global_palette_type = 1;
    EXPECT_TRUE(messages_.empty());
}

TEST_F(PropertiesBarProgram, TheImagePageTakesTheTransparentIndexAndEditsTheLocalPalette) {
    CAnmPropertiesBar& bar = show(2);
    ASSERT_EQ(bar.GetShownPage(), CAnmPropertiesBar::pageImage);
    ImageFrame& green = image(2);
    EXPECT_FALSE(bar.button(kPropTransparentButton)->isEnabled());
    EXPECT_FALSE(bar.button(kPropPickTransparent)->isEnabled());
    EXPECT_FALSE(bar.button(kPropLocalEdit)->isEnabled());
    const int before = steps();
    // The frame's own four colours become its local palette.
    click(bar.check(kPropLocalPalette));
    ASSERT_TRUE(green.HasLocalPalette());
    EXPECT_TRUE(bar.button(kPropLocalEdit)->isEnabled());
    click(bar.check(kPropTransparent));
    EXPECT_TRUE(green.IsTransparent());
    EXPECT_TRUE(bar.button(kPropPickTransparent)->isEnabled());

    DialogScript pick;
    pick.Then<CAnmColorIndexDlg>(
        [](CAnmColorIndexDlg* dialog) { click_cell(dialog->GetGrid(), 3); });
    click(bar.button(kPropTransparentButton));
    EXPECT_TRUE(pick.Done());
    EXPECT_EQ(green.GetTransparentIndex(), 3);
    EXPECT_EQ(steps(), before + 3);

    // Deleting a colour forces the re-mapping of the pixels to the smaller palette.
    DialogScript edit;
    edit.Then<CAnmEditPaletteDlg>([](CAnmEditPaletteDlg* dialog) {
        click(dialog->Button(kPaletteDelete));
        EXPECT_TRUE(dialog->GetRemap());
        click(ok_button(dialog));
    });
    click(bar.button(kPropLocalEdit));
    EXPECT_TRUE(edit.Done());
    dColormap palette;
    EXPECT_EQ(green.GetPalette(palette), 3);
    EXPECT_EQ(steps(), before + 4);
    undo();
    EXPECT_EQ(green.GetPalette(palette), 4);
    EXPECT_EQ(green.GetTransparentIndex(), 3);
}

TEST_F(PropertiesBarProgram, AFrameMadeCurrentThroughTheDocumentShowsItsPageWithoutInput) {
    // The frame has its own palette with a transparent entry: its page enables Edit... and
    // Pick.
    ImageFrame& green = image(2);
    ASSERT_TRUE(green.SetLocalPalette(true));
    ASSERT_TRUE(green.SetTransparent(true));
    // The program is the active one before the change: its activation asks for a pass too.
    CMainFrame& frame = *app_.GetMainFrame();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, test_support::kBusyMachineWaitMs));
    CAnmPropertiesBar& bar = show(0);
    ASSERT_EQ(bar.GetShownPage(), CAnmPropertiesBar::pageAttribute);
    QCoreApplication::processEvents(); // what showing the bar queued

    // The document changes the selection and the caret, as a drop or the player does; no
    // input comes, and nobody runs a pass by hand.
    anm_view_test::MakeCurrent(*doc_, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.GetShownPage() == CAnmPropertiesBar::pageImage; },
                                test_support::kBusyMachineWaitMs));
    EXPECT_EQ(bar.GetCaption(), "Image properties");
    EXPECT_TRUE(bar.button(kPropLocalEdit)->isEnabled());
    EXPECT_TRUE(bar.button(kPropPickTransparent)->isEnabled());
}

TEST_F(PropertiesBarProgram, PickTakesTheColourUnderAClickOnTheAnimationAsOneStep) {
    CAnmPropertiesBar& bar = show(2);
    click(bar.check(kPropLocalPalette));
    click(bar.check(kPropTransparent));
    ImageFrame& green = image(2);
    ASSERT_EQ(green.GetTransparentIndex(), 0);
    const int before = steps();
    CMainFrame& frame = *app_.GetMainFrame();
    CAnmView& view = *app_.GetActive().view;

    click(bar.button(kPropPickTransparent));
    ASSERT_TRUE(view.IsPicking());
    EXPECT_EQ(frame.GetStatusText(), "Click the colour in the frame that is to be transparent.");
    // The middle of the green square: frame pixel (10, 10), palette index 2.
    const QPoint scroll(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
    const QPoint at =
        view.GetImageRect().topLeft() - scroll + QPoint(green.GetLeft() + 10, green.GetTop() + 10);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(view.IsPicking());
    EXPECT_EQ(green.GetTransparentIndex(), 2);
    EXPECT_EQ(steps(), before + 1);
    platform::RunIdleUpdate();
    EXPECT_EQ(bar.spin(kPropTransparentIndex)->value(), 2);
    undo();
    EXPECT_EQ(green.GetTransparentIndex(), 0);

    // Esc on the page ends a picking under way; nothing changes.
    click(bar.button(kPropPickTransparent));
    ASSERT_TRUE(view.IsPicking());
    QTest::keyClick(bar.spin(kPropDelay), Qt::Key_Escape);
    EXPECT_FALSE(view.IsPicking());
    EXPECT_EQ(frame.GetStatusText(), "Press [F1] key to show help.");
    EXPECT_EQ(steps(), before);
}

TEST_F(PropertiesBarProgram, ATypedWidthIsOneStepAndUndoKeysInAFieldReachTheAnimation) {
    CMainFrame& frame = *app_.GetMainFrame();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, test_support::kBusyMachineWaitMs));
    CAnmPropertiesBar& bar = show(0);
    if (attribute().IsAutoSize()) bar.check(kPropAutoSize)->click();
    ASSERT_FALSE(attribute().IsAutoSize());
    QSpinBox* width = bar.spin(kPropScreenWidth);
    const int before = steps();

    // Typed, Tab to the next field, then away from it: one step, the width.
    width->setFocus();
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, "80");
    QTest::keyClick(width, Qt::Key_Tab);
    ASSERT_FALSE(width->hasFocus());
    app_.GetActive().view->setFocus();
    EXPECT_EQ(attribute().GetWidth(), 80);
    EXPECT_EQ(steps(), before + 1);

    // With nothing of its own to undo, Ctrl+Z in the field undoes the animation and Ctrl+Y
    // redoes it.
    platform::RunIdleUpdate();
    width->setFocus();
    QTest::keyClick(width, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(attribute().GetWidth(), 60);
    platform::RunIdleUpdate();
    EXPECT_EQ(width->value(), 60);
    QTest::keyClick(width, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(attribute().GetWidth(), 80);
    platform::RunIdleUpdate();

    // Typing not yet applied is the field's own to undo; the animation keeps its width.
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, "9");
    QTest::keyClick(width, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(width->text(), "80");
    EXPECT_EQ(steps(), before + 1);
}

} // namespace

TEST_F(PropertiesBarProgram, CtrlVInTheCommentWithNothingOnTheClipboardKeepsTheComment) {
    CMainFrame& frame = *app_.GetMainFrame();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, test_support::kBusyMachineWaitMs));
    ASSERT_TRUE(app_.GetRouter().Execute(ID_ANM_INSERT_COMMENTS));
    platform::RunIdleUpdate();
    CAnmPropertiesBar& bar = *frame.GetPropertiesBar();
    ASSERT_EQ(bar.GetShownPage(), CAnmPropertiesBar::pageComment);
    QPlainTextEdit* comment = bar.comment();
    comment->setFocus();
    QTest::keyClicks(comment, "made");

    // An X clipboard that no program owns offers data without a single format.
    QApplication::clipboard()->setMimeData(new QMimeData);
    QTest::keyClick(comment, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(comment->toPlainText(), QStringLiteral("made"));
    QApplication::clipboard()->setText(QStringLiteral(" by hand"));
    QTest::keyClick(comment, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(comment->toPlainText(), QStringLiteral("made by hand"));
}
