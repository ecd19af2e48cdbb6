// Undo and Redo in the running program give back exactly the file that was there: every
// properties-bar edit and every frame command, saved before, after its Undo and after its
// Redo, writes the same bytes. The frames keep a local palette whose transparent entry is
// black, which an undo snapshot must not recolour.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "animator/document/anm_doc.h"
#include "animator/document/image_frame.h"
#include "animator/shell/anm_app.h"
#include "animator/shell/anm_change_properties_dlg.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_properties_bar.h"
#include "animator/shell/anm_spin_edit.h"
#include "animator/shell/anm_total_time_dlg.h"
#include "animator/shell/dialog_script.h"
#include "animator/views/view_fixtures.h"
#include "core/model/colormap.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "platform/idle/idle_updates.h"
#include "platform/settings/registry.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exactly as they are on disk. A file that cannot be opened gives an
// empty vector and no error, so save() checks the result of the write separately.
std::vector<char> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A 24 x 16 frame at (8, 8): a square of `colour` in a black border, transparent, with
/// one corner cell of another colour, so that no flip or turn leaves it as it was.
std::unique_ptr<ImageFrame> marked_frame(int colour) {
    const auto picture = anm_view_test::ColourPicture(24, 16, colour);
    // One cell in row 3 gets another palette index: colour % 3 + 1 turns 1, 2, 3 into 2, 3, 1. It
    // therefore differs from the square's own colour and also from index 0, which SetUp makes the
    // transparent one.
    picture->pixels(3)[3] = uint16_t(0xFF00 | (colour % 3 + 1));
    return anm_view_test::FrameOf(nullptr, *picture, 8, 8);
}

class UndoBytes : public ::testing::Test {
  protected:
    // Declared before folder_, which is initialised from it, and before app_, so the folder
    // outlives the running program.
    TempDir scratch_;
    fs::path folder_ = scratch_.path;

    // The animation is built in a document of its own, saved, and then opened by the program
    // through its argument list, so the edits act on a document that came from a file. The
    // settings variable has to be set before InitInstance for the program to start with the
    // scratch folder as its settings root.
    void SetUp() override {
        ::setenv(platform::kSettingsRootVariable, folder_.c_str(), 1);
        CAnmDoc source;
        std::vector<std::unique_ptr<ImageFrame>> frames;
        for (int colour : {1, 2, 3})
            frames.push_back(marked_frame(colour));
        anm_view_test::MakeAnimation(source, 60, 40, std::move(frames));
        // Row 0 holds the animation's attributes; the three pictures are rows 1 to 3.
        for (int row = 1; row <= 3; ++row) {
            auto* frame = static_cast<ImageFrame*>(source.GetFrameAt(row));
            ASSERT_TRUE(frame->SetLocalPalette(true));
            ASSERT_TRUE(frame->SetTransparentIndex(0));
            ASSERT_TRUE(frame->SetTransparent(true));
        }
        const fs::path path = folder_ / "source.gif";
        ASSERT_TRUE(source.FileSaveAs(path));
        AnmAppPrompts prompts;
        // The prompts are replaced before InitInstance so that no question or message waits for a
        // user during the run.
        prompts.ask_save = [](const std::string&) { return platform::SaveAnswer::no; };
        prompts.message = [](const QString&) {};
        app_.SetPrompts(prompts);
        ASSERT_TRUE(app_.InitInstance({"Animator", QString::fromStdString(path.string())}));
        doc_ = app_.GetActive().doc;
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override {
        QGuiApplication::clipboard()->clear(); // the copy and paste case leaves its frame
        ::unsetenv(platform::kSettingsRootVariable);
    }

    // Writes the current document under the given name and returns what reached the disk. The
    // cases reuse the same four names, so the bytes are read at once and compared in memory.
    std::vector<char> save(const std::string& name) {
        const fs::path path = folder_ / name;
        EXPECT_TRUE(doc_->FileSaveAs(path));
        return read_bytes(path);
    }
    // Selects the row, then shows the bar, then runs an idle pass, which is where the bar catches
    // up with the current row. Without that pass an edit could go to controls still filled for the
    // row before.
    void make_current(int row) {
        anm_view_test::MakeCurrent(*doc_, row);
        CMainFrame& frame = *app_.GetMainFrame();
        frame.ShowPropertiesBar(true);
        platform::RunIdleUpdate();
    }
    CAnmPropertiesBar& bar() { return *app_.GetMainFrame()->GetPropertiesBar(); }
    bool run(uint32_t id) { return app_.GetRouter().Execute(id); }

    CAnmApp app_;
    CAnmDoc* doc_ = nullptr;
};

// One case of the table: name labels its failures, row is what make_current selects, and apply
// makes the change through the bar or the command router.
struct Edit {
    const char* name;
    int row; ///< the current frame; 0 the animation's attributes
    std::function<void(CAnmApp&, CAnmPropertiesBar&)> apply;
};

// Changing the number and applying it are two steps here; the main loop then expects the undo
// position to have moved.
void spin(CAnmPropertiesBar& bar, int id, int value) {
    bar.spin(id)->setValue(value);
    bar.ApplyControl(id);
}

// A click toggles, so the result depends on what the box shows at that moment. "transparency off"
// switches off because SetUp switched transparency on.
void tick(CAnmPropertiesBar& bar, int id) {
    bar.check(id)->click();
}

/// An edit that runs the commands in order.
std::function<void(CAnmApp&, CAnmPropertiesBar&)> commands(std::vector<uint32_t> ids) {
    // The ids are captured by value, since the returned function outlives the parameter. A refused
    // command returns from this lambda and skips the ones after it, but the calling test goes on
    // to its own checks.
    return [ids](CAnmApp& app, CAnmPropertiesBar&) {
        for (uint32_t id : ids)
            ASSERT_TRUE(app.GetRouter().Execute(id));
    };
}

TEST_F(UndoBytes, EveryEditUndoesAndRedoesToTheSameFile) {
    // The numbers differ from those the animation was built with: screen width 90 against 60,
    // frame width 15 against 24, height 12 against 16, left 5 and top 4 against 8. Equal values
    // would write the same file and fail the check that the edit changed something.
    const std::vector<Edit> edits = {
        {"screen width", 0, [](CAnmApp&, CAnmPropertiesBar& b) { spin(b, kPropScreenWidth, 90); }},
        {"background index", 0,
         [](CAnmApp&, CAnmPropertiesBar& b) { spin(b, kPropBackgroundIndex, 0); }},
        {"loop count", 0,
         [](CAnmApp&, CAnmPropertiesBar& b) {
             // Two controls change in this case, so it may record more than one undo step; the
             // loop below copes by returning to a position instead of undoing once.
             b.radio(kPropFinite)->click();
             spin(b, kPropLoopCount, 3);
         }},
        {"global palette off", 0,
         [](CAnmApp&, CAnmPropertiesBar& b) { tick(b, kPropGlobalPalette); }},
        {"width", 2, [](CAnmApp&, CAnmPropertiesBar& b) { spin(b, kPropWidth, 15); }},
        {"height", 2, [](CAnmApp&, CAnmPropertiesBar& b) { spin(b, kPropHeight, 12); }},
        {"left", 2, [](CAnmApp&, CAnmPropertiesBar& b) { spin(b, kPropLeft, 5); }},
        {"top", 2, [](CAnmApp&, CAnmPropertiesBar& b) { spin(b, kPropTop, 4); }},
        {"delay", 2, [](CAnmApp&, CAnmPropertiesBar& b) { spin(b, kPropDelay, 350); }},
        {"transparent index", 2,
         [](CAnmApp&, CAnmPropertiesBar& b) { spin(b, kPropTransparentIndex, 3); }},
        {"transparency off", 2, [](CAnmApp&, CAnmPropertiesBar& b) { tick(b, kPropTransparent); }},
        {"interlace", 2, [](CAnmApp&, CAnmPropertiesBar& b) { tick(b, kPropInterlace); }},
        {"disposal", 2,
         [](CAnmApp&, CAnmPropertiesBar& b) {
             b.disposal()->setCurrentIndex(2);
             b.ApplyControl(kPropDisposal);
         }},
        {"local palette", 2,
         [](CAnmApp&, CAnmPropertiesBar& b) {
             // The prompt takes the place of the palette dialog and returns a changed copy. Entry
             // 1 gets a new colour while entry 0, the transparent black one, keeps its own. It
             // captures nothing, so it can stay set on the bar after this case.
             AnmPropertiesPrompts prompts;
             prompts.edit_palette = [](const dColormap& palette) {
                 dColormap edited = palette;
                 edited.set_color(1, 250, 250, 0, 255);
                 return std::optional(std::pair{edited, false});
             };
             b.SetPrompts(prompts);
             b.OnButton(kPropLocalEdit);
         }},
        {"delete", 2, commands({ID_ANM_DELETE})},
        {"cut", 2, commands({ID_ANM_CUT})},
        {"copy and paste", 2, commands({ID_ANM_COPY, ID_ANM_PASTE})},
        {"duplicate", 2, commands({ID_ANM_DUPLICATE})},
        {"insert comments", 2,
         [](CAnmApp& app, CAnmPropertiesBar& bar) {
             // Nothing selected: the comment goes to the end, where a save keeps it.
             CAnmDoc& doc = *app.GetActive().doc;
             for (int row = 0; row < doc.GetFrameCount(); ++row)
                 doc.SelectRow(row, false);
             commands({ID_ANM_INSERT_COMMENTS})(app, bar);
             // An empty comment writes nothing: its text is typed into the bar.
             doc.SetCaretIndex(doc.GetFrameCount() - 1);
             // The idle pass turns the bar to the page of the new caret row; the text box belongs
             // to the comment page, hence the check before typing.
             app.GetMainFrame()->OnIdle();
             ASSERT_EQ(bar.GetShownPage(), CAnmPropertiesBar::pageComment);
             bar.comment()->setPlainText("made by hand");
         }},
        {"invert order", 2, commands({ID_ANM_SELECT_ALL, ID_ANM_INVERT_ORDER})},
        {"flip vertically", 2, commands({ID_ANM_FLIP_VERTICAL})},
        {"flip horizontally", 2, commands({ID_ANM_FLIP_HORIZONTAL})},
        {"rotate left", 2, commands({ID_ANM_ROTATE_LEFT})},
        {"rotate right", 2, commands({ID_ANM_ROTATE_RIGHT})},
        {"rotate 180", 2, commands({ID_ANM_ROTATE_180})},
        {"total time", 2,
         [](CAnmApp& app, CAnmPropertiesBar& bar) {
             // The answer is queued before the command runs, because Done() is asked as soon as
             // the command returns.
             anm_shell_test::DialogScript script;
             script.Then<CAnmTotalTimeDlg>([](CAnmTotalTimeDlg* dialog) {
                 dialog->FactorEdit()->SetText("2");
                 dialog->accept();
             });
             commands({ID_ANM_TOTAL_TIME})(app, bar);
             EXPECT_TRUE(script.Done());
         }},
        {"change properties", 2,
         [](CAnmApp& app, CAnmPropertiesBar& bar) {
             anm_shell_test::DialogScript script;
             script.Then<CAnmChangePropertiesDlg>([](CAnmChangePropertiesDlg* dialog) {
                 dialog->Check(kAnmPropDelay)->click();
                 dialog->Edit(kAnmFieldDelay)->SetText("700");
                 dialog->accept();
             });
             commands({ID_ANM_CHANGE_PROPERTIES})(app, bar);
             EXPECT_TRUE(script.Done());
         }},
    };
    // The cases share one document. Each must end fully undone, or the next would start from a
    // different animation.
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        make_current(edit.row);
        const std::vector<char> before = save("before.gif");
        // Taken after the row is selected and the first save made, so whatever those two do is not
        // counted as part of the edit.
        const int position = doc_->GetUndoManager().GetPosition();
        edit.apply(app_, bar());
        // An edit that recorded nothing would leave the undo loop with no work, and the comparison
        // after it would prove nothing.
        ASSERT_GT(doc_->GetUndoManager().GetPosition(), position);
        const std::vector<char> edited = save("edited.gif");
        EXPECT_NE(edited, before);
        // Goes back to a position, however many steps the edit took. A refused Undo ends the loop
        // instead of repeating forever, and the check after it reports the shortfall.
        while (doc_->GetUndoManager().GetPosition() > position && run(ID_ANM_UNDO)) {
        }
        ASSERT_EQ(doc_->GetUndoManager().GetPosition(), position);
        EXPECT_EQ(save("undone.gif"), before);
        const int undone = doc_->GetUndoManager().GetPosition();
        // The case before was left undone with its steps still open to Redo. Comparing with the
        // edited file holds only if the new edit dropped them.
        while (doc_->GetUndoManager().CanRedo() && run(ID_ANM_REDO)) {
        }
        EXPECT_GT(doc_->GetUndoManager().GetPosition(), undone);
        EXPECT_EQ(save("redone.gif"), edited);
        while (doc_->GetUndoManager().GetPosition() > position && run(ID_ANM_UNDO)) {
        }
    }
}

} // namespace
