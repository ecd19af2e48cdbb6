/*
 * Drives the animation wizard through its four steps, files, position, time and finish, and checks
 * the document it builds. The fixture writes two pictures, sets the shared preferences and then
 * opens a sheet over an empty document. Tests fill the file list first, because Next stays
 * disabled while it is empty, and then walk forward with Next, using real clicks and keys where
 * focus or enabling matters. Hooks on the pages, chooseFiles and showMessage, replace the dialogs
 * a user would see. Frames are read from the files when Preview or Finish asks for them, and kept
 * while the list is unchanged.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/settings/anm_app_preferences.h"
#include "animator/shell/anm_spin_edit.h"
#include "animator/shell/anm_wizard_file_page.h"
#include "animator/shell/anm_wizard_pages.h"
#include "animator/shell/anm_wizard_sheet.h"
#include "animator/shell/dialog_script.h"
#include "animator/views/anm_player_wnd.h"
#include "platform/help/help_key.h"
#include "platform/help/help_service.h"
#include "support/busy_machine.h"
#include "support/tab_cycle.h"

namespace {

std::vector<std::string> Entries(const CAnmWizardFilePage& page) {
    return page.GetPaths();
}

/// A sheet over a new document, with two PNG pictures of 100 x 50 and 40 x 80 on disk.
class Wizard : public ::testing::Test {
  protected:
    // AnmAppPreferences() hands out one shared object, so a copy is taken in the initialiser list
    // before the body changes the palette. The palette is set before the sheet is built, so the
    // sheet starts from that value.
    Wizard() : saved_(AnmAppPreferences()) {
        // mkdtemp writes the generated name over the six X characters, which is why the pattern is
        // a modifiable string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "anm-wiz-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        wide_ = png("wide.png", 100, 50);
        tall_ = png("tall.png", 40, 80);
        AnmAppPreferences().palette = 1;
        sheet_ = std::make_unique<CAnmWizardSheet>(&doc_, nullptr);
        sheet_->show();
        file_ = sheet_->FilePage();
    }
    ~Wizard() override {
        // The sheet goes first, while the document it points to still exists. The preferences are
        // put back after it, so nothing a test or the sheet changed reaches the next test. The
        // error_code form of remove_all reports a failure without throwing out of the destructor.
        sheet_.reset();
        AnmAppPreferences() = saved_;
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // Writes a picture of a single colour and returns its full path, the form in which the file
    // list takes its entries.
    std::string png(const std::string& name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 40));
        const std::string path = (folder_ / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    // Counts pictures from 0 and lets the document turn the number into a row, since the
    // attributes take a row too. The cast is unchecked: n must be below GetImageFrameCount().
    ImageFrame* image(int n) const {
        return static_cast<ImageFrame*>(doc_.GetFrameAt(doc_.GetImageFrameRow(n)));
    }

    CAnmPreferences saved_;
    std::filesystem::path folder_;
    std::string wide_, tall_;
    CAnmDoc doc_;
    std::unique_ptr<CAnmWizardSheet> sheet_;
    CAnmWizardFilePage* file_ = nullptr;
};

TEST_F(Wizard, AddImageFileStartsWhereTheOtherFileDialogsStartWithThePicturesFirst) {
    // A native file dialog is no QFileDialog widget that the script could find and reject. The
    // attribute belongs to the application and stays set after this test.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    QString folder, filter;
    anm_shell_test::DialogScript script;
    script.Then<QFileDialog>([&](QFileDialog* dialog) {
        folder = dialog->directory().absolutePath();
        // value(0) gives an empty string when there are no filters, so the check below fails
        // instead of reading past the end.
        filter = dialog->nameFilters().value(0);
        dialog->reject();
    });
    file_->OnAdd();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(folder, QDir::currentPath());
    EXPECT_TRUE(filter.startsWith("Image Files (*.gif")) << filter.toStdString();
    EXPECT_EQ(file_->List()->count(), 0);
}

// Enter is Next's, the default button: on the empty first page it does nothing (the
// wizard stays with its settings), and after Add Image File... pressed with the mouse it
// goes on instead of opening the file dialog again.
TEST_F(Wizard, EnterOnTheFilePageGoesNextAndNeverCancels) {
    // Qt reports a focus widget only for the active window, so the keys below depend on this wait.
    sheet_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet_.get(), test_support::kBusyMachineWaitMs));
    // Sends Return to whatever holds the focus, as a keyboard does, and to the sheet when nothing
    // does.
    const auto enter = [&] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : sheet_.get(), Qt::Key_Return);
    };
    enter();
    EXPECT_TRUE(sheet_->isVisible());
    // Rejected is also 0, so this alone would not tell a cancelled wizard from one still open; the
    // visibility check before it does.
    EXPECT_EQ(sheet_->result(), 0);
    EXPECT_EQ(sheet_->GetActiveIndex(), 0);

    int dialogs = 0;
    file_->chooseFiles = [&](const std::string&) {
        ++dialogs;
        return std::vector<std::string>{wide_};
    };
    // A real click, because it may move the focus to the button, and a focused push button can
    // take over as default. The count of dialogs staying at 1 shows that Return did not press Add
    // again.
    QTest::mouseClick(file_->Button(kWizardAddFile), Qt::LeftButton);
    ASSERT_EQ(dialogs, 1);
    EXPECT_TRUE(sheet_->NextButton()->isDefault());
    enter();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(sheet_->GetActiveIndex(), 1);
    EXPECT_TRUE(sheet_->isVisible());
}

// The entries are plain letters, not files: the list takes names without opening them. The first
// entry is what enables Next.
TEST_F(Wizard, TheFileListAddsAtTheSelectionAndMovesEntries) {
    EXPECT_FALSE(sheet_->NextButton()->isEnabled());
    EXPECT_FALSE(sheet_->BackButton()->isEnabled());
    file_->chooseFiles = [](const std::string&) { return std::vector<std::string>{"a"}; };
    QTest::mouseClick(file_->Button(kWizardAddFile), Qt::LeftButton);
    EXPECT_TRUE(sheet_->NextButton()->isEnabled());
    file_->AddFiles({"b", "c", "d", "e"});
    // Three files added while the second entry is selected come before it, in order.
    file_->List()->setCurrentRow(1);
    file_->AddFiles({"x", "y", "z"});
    EXPECT_EQ(Entries(*file_), (std::vector<std::string>{"a", "x", "y", "z", "b", "c", "d", "e"}));
    // The selection stays on its entry: "b" was in row 1 and the three new ones push it to row 4.
    EXPECT_EQ(file_->List()->currentRow(), 4);

    struct Step {
        int row, button;
        std::vector<std::string> order;
        int selected;
    };
    // Each step starts from the order the one before left. In the third, row 2 is "y", which Start
    // moves to row 0; in the fourth, row 1 is "a", which Down swaps with "x" and leaves in row 2.
    // The selection follows the moved entry.
    const Step steps[] = {
        {0, kWizardStart, {"a", "x", "y", "z", "b", "c", "d", "e"}, 0}, // already first
        {7, kWizardEnd, {"a", "x", "y", "z", "b", "c", "d", "e"}, 7},   // already last
        {2, kWizardStart, {"y", "a", "x", "z", "b", "c", "d", "e"}, 0},
        {1, kWizardDown, {"y", "x", "a", "z", "b", "c", "d", "e"}, 2},
        {2, kWizardUp, {"y", "a", "x", "z", "b", "c", "d", "e"}, 1},
        {0, kWizardEnd, {"a", "x", "z", "b", "c", "d", "e", "y"}, 7},
    };
    for (const Step& s : steps) {
        file_->List()->setCurrentRow(s.row);
        // click() does nothing on a disabled button, so the first two steps leave order and
        // selection alone.
        file_->Button(s.button)->click();
        EXPECT_EQ(Entries(*file_), s.order) << s.button;
        EXPECT_EQ(file_->List()->currentRow(), s.selected) << s.button;
    }
    // Start and Up are off on the first entry, Down and End on the last.
    file_->List()->setCurrentRow(0);
    EXPECT_FALSE(file_->Button(kWizardUp)->isEnabled());
    EXPECT_TRUE(file_->Button(kWizardDown)->isEnabled());
    // Deleting the last entry selects the one before it.
    file_->List()->setCurrentRow(7);
    // Eight entries become seven, and row 6 is now the last, so End is off again.
    file_->Button(kWizardDeleteFile)->click();
    EXPECT_EQ(file_->List()->count(), 7);
    EXPECT_EQ(file_->List()->currentRow(), 6);
    EXPECT_FALSE(file_->Button(kWizardEnd)->isEnabled());
}

TEST_F(Wizard, BuildsTheAnimationFromThePagesChoices) {
    AnmAppPreferences().placement = 4;
    AnmAppPreferences().infinite_loop = false;
    AnmAppPreferences().loop_count = 2;
    AnmAppPreferences().delay = 50;
    // The fixture built the sheet before these preferences were set, so they have to be loaded
    // into its pages again.
    sheet_->LoadPreferences(AnmAppPreferences());
    file_->chooseFiles = [this](const std::string&) {
        return std::vector<std::string>{wide_, tall_};
    };
    file_->OnAdd();
    ASSERT_TRUE(sheet_->Next());

    CAnmWizardPositionPage* position = sheet_->PositionPage();
    EXPECT_EQ(position->GetPlacement(), 4);
    EXPECT_EQ(position->Hint()->text(), "Put on middle center.");
    // The buttons are found by their placement number: 4 is the middle, 8 the bottom right corner.
    QTest::mouseClick(static_cast<QWidget*>(position->Placements()->button(8)), Qt::LeftButton);
    EXPECT_EQ(position->Hint()->text(), "Put on bottom right corner.");
    ASSERT_TRUE(sheet_->Next());

    CAnmWizardTimePage* time = sheet_->TimePage();
    EXPECT_TRUE(time->Finite()->isChecked());
    EXPECT_EQ(time->CountEdit()->text(), "2");
    // The preference counts hundredths of a second and the box shows thousandths, so 50 appears as
    // 500.
    EXPECT_EQ(time->DelayEdit()->text(), "500");
    // A radio button may be wider than the part that reacts to the mouse, so the click goes to the
    // mark at its left edge.
    QTest::mouseClick(time->Infinite(), Qt::LeftButton, {},
                      QPoint(6, time->Infinite()->height() / 2));
    EXPECT_FALSE(time->CountEdit()->isEnabled());
    // Not a multiple of ten, to show the rounding: 155 thousandths become a frame delay of 15
    // hundredths.
    time->DelayEdit()->SetText("155");
    ASSERT_TRUE(sheet_->Next());
    EXPECT_TRUE(sheet_->FinishButton()->isVisible());
    EXPECT_FALSE(sheet_->NextButton()->isVisible());
    EXPECT_TRUE(sheet_->BackButton()->isEnabled());

    sheet_->Finish();
    EXPECT_EQ(sheet_->result(), QDialog::Accepted);
    ASSERT_EQ(doc_.GetImageFrameCount(), 2);
    // The screen takes the larger of each measure: width from 100 and 40, height from 50 and 80.
    // In the bottom right corner the wide picture then has its top at 80 - 50 = 30 and the tall
    // one its left at 100 - 40 = 60.
    EXPECT_EQ(doc_.GetAttributeFrame()->GetWidth(), 100);
    EXPECT_EQ(doc_.GetAttributeFrame()->GetHeight(), 80);
    EXPECT_EQ(image(0)->GetTop(), 30);
    EXPECT_EQ(image(1)->GetLeft(), 60);
    EXPECT_EQ(image(0)->GetDelay(), 15);
    EXPECT_TRUE(doc_.GetAttributeFrame()->IsInfinite());
    EXPECT_EQ(image(0)->GetName(), "wide");
}

TEST_F(Wizard, F1OpensThePageOfTheStepShown) {
    platform::HelpService& help = platform::HelpService::instance();
    // The opener reports success without opening anything; the service still records the request,
    // which is what the test reads back.
    help.set_opener([](const std::filesystem::path&) { return true; });
    file_->chooseFiles = [this](const std::string&) { return std::vector<std::string>{wide_}; };
    file_->OnAdd();
    std::vector<uint32_t> asked;
    for (int step = 0; step < 4; ++step) {
        if (step > 0) {
            ASSERT_TRUE(sheet_->Next());
        }
        ASSERT_TRUE(platform::AnswerHelpKey(sheet_.get()));
        asked.push_back(help.last_request().data);
    }
    EXPECT_EQ(asked, (std::vector<uint32_t>{0x200A2, 0x200A3, 0x200A4, 0x200A5}));
}

// On every step each button with a text, the step's own and the sheet's, is reached by a
// letter that nothing else shown takes; Cancel is Escape.
TEST_F(Wizard, EveryButtonOfEveryStepHasALetterOfItsOwn) {
    file_->AddFiles({wide_});
    file_->List()->setCurrentRow(0);
    file_->AddFiles({tall_});
    for (int step = 0; step < 4; ++step) {
        if (step > 0) {
            ASSERT_TRUE(sheet_->Next());
        }
        // A multiset keeps repeated letters, so count() shows a clash that a plain set would
        // swallow.
        std::multiset<QKeySequence> letters;
        std::vector<QAbstractButton*> buttons;
        for (QWidget* control : sheet_->findChildren<QWidget*>()) {
            // Controls of the other steps exist as well but are hidden, and a letter may be used
            // again on another step.
            if (!control->isVisible()) continue;
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                // Cancel's text and empty texts go in too. They are left out of the list of
                // buttons that must have a letter, but a letter on Cancel would still count as
                // taken.
                letters.insert(QKeySequence::mnemonic(button->text()));
                if (!button->text().isEmpty() && button->text() != "Cancel")
                    buttons.push_back(button);
            }
            // A label with a buddy passes its letter on to that control, so it competes with the
            // buttons.
            if (auto* label = qobject_cast<QLabel*>(control))
                if (label->buddy()) letters.insert(QKeySequence::mnemonic(label->text()));
        }
        // A second pass, because a button's rival may come later among the children.
        for (QAbstractButton* button : buttons) {
            const QKeySequence letter = QKeySequence::mnemonic(button->text());
            EXPECT_FALSE(letter.isEmpty()) << step << " " << button->text().toStdString();
            EXPECT_EQ(letters.count(letter), 1u) << step << " " << button->text().toStdString();
        }
    }
}

// Tab goes around each step's controls and comes back.
TEST_F(Wizard, TabComesAroundOnEveryStep) {
    file_->AddFiles({wide_, tall_});
    for (int step = 0; step < 4; ++step) {
        if (step > 0) {
            ASSERT_TRUE(sheet_->Next());
        }
        // An empty string means that the walk succeeded; otherwise the text appears in the
        // failure.
        EXPECT_EQ(WalkTabAround(*sheet_), "") << "step " << step;
    }
}

TEST_F(Wizard, ACountOutOfRangeKeepsTheUserOnTheTimePage) {
    file_->AddFiles({wide_});
    sheet_->Next();
    sheet_->Next();
    QStringList messages;
    sheet_->TimePage()->showMessage = [&](const QString& text) { messages << text; };
    sheet_->TimePage()->SetFinite(false);
    // 0 lies just below the allowed range and 65535 is its upper end. The refusal must give one
    // message and leave the page where it is.
    sheet_->TimePage()->CountEdit()->SetText("0");
    EXPECT_FALSE(sheet_->Next());
    EXPECT_EQ(sheet_->GetActivePage(), sheet_->TimePage());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Please enter an integer between 1 and 65535.");
    sheet_->TimePage()->CountEdit()->SetText("65535");
    EXPECT_TRUE(sheet_->Next());
}

TEST_F(Wizard, PreviewPlaysTheAnimationFittedAndReadsTheFilesOnce) {
    file_->AddFiles({wide_, tall_});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sheet_->Next());
    CAnmWizardFinishPage* finish = sheet_->FinishPage();
    finish->PreviewArea()->setFixedSize(50, 100);
    // Applies the new size at once; OnPreview would otherwise measure the area before the layout
    // has caught up.
    sheet_->layout()->activate();
    finish->OnPreview();
    ASSERT_EQ(doc_.GetImageFrameCount(), 2);
    CAnmPlayerWnd* player = finish->Player();
    // The 100 x 80 screen shrinks into the 50-pixel-wide area, keeping its aspect.
    EXPECT_EQ(player->width(), 50);
    // The zoom is the smaller of 50 / 100 and 100 / 80, so 0.5, and 80 rows become 40. The rest of
    // the 100-pixel height is shared above and below, which puts the player at y = 30.
    EXPECT_EQ(player->height(), 40);
    EXPECT_DOUBLE_EQ(player->m_zoom, 0.5);
    EXPECT_EQ(player->y(), 30);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_FALSE(finish->PreviewButton()->isEnabled());
    EXPECT_TRUE(finish->StopButton()->isEnabled());
    EXPECT_TRUE(finish->IsPolling());
    EXPECT_FALSE(finish->Progress()->isVisible());

    // Once the player stops by itself, Preview is offered again.
    player->Stop();
    // The player was stopped directly, not with the page's button, so the page learns of it from
    // its poll. The test calls the poll by hand instead of waiting for the timer.
    finish->OnPollTimer();
    EXPECT_TRUE(finish->PreviewButton()->isEnabled());
    EXPECT_FALSE(finish->StopButton()->isEnabled());
    EXPECT_FALSE(finish->IsPolling());

    // A second preview, Back and Finish with the same list do not read the files again;
    // leaving the page stops the player.
    AnmFrame* first = doc_.GetFrameAt(1);
    finish->OnPreview();
    EXPECT_TRUE(player->IsPlaying());
    ASSERT_TRUE(sheet_->Back());
    EXPECT_FALSE(player->IsPlaying());
    ASSERT_TRUE(sheet_->Next());
    sheet_->Finish();
    // The same address shows that the frame was kept and not read and built again.
    EXPECT_EQ(doc_.GetFrameAt(1), first);
    EXPECT_FALSE(sheet_->GetParams().listChanged);
}

// A path that does not exist is taken by the list and by Next; it shows only when the preview
// tries to read it. With no frames the player stays hidden and Preview can be tried again.
TEST_F(Wizard, NothingReadablePreviewsNothing) {
    file_->AddFiles({(folder_ / "missing.png").string()});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sheet_->Next());
    sheet_->FinishPage()->OnPreview();
    EXPECT_EQ(doc_.GetImageFrameCount(), 0);
    EXPECT_TRUE(sheet_->FinishPage()->Player()->isHidden());
    EXPECT_TRUE(sheet_->FinishPage()->PreviewButton()->isEnabled());
}

} // namespace
