/*
 * Exercises palette editing without user input: the dialog's handlers are called directly, and its
 * file questions are answered by functions that read the fixture's fields. A test therefore sets
 * the target path and the overwrite answer before it saves or loads, then checks the grid, the
 * file and the recorded messages. Two further tests cover the grid's layout and the hex text of a
 * colour.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "animator/shell/anm_palette_dialogs.h"
#include "animator/shell/anm_palette_file.h"
#include "animator/shell/anm_palette_grid.h"
#include "core/model/colormap.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Gives each entry its own colour, so that a changed order or swapped channels show up: entry 3 is
// (3, 252, 21). The count must not exceed 256, or red would pass 255.
dColormap ramp(int count) {
    dColormap map(count);
    for (int i = 0; i < count; ++i)
        map.set_color(i, i, 255 - i, i * 7 % 256, 255);
    return map;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EditPalette : public ::testing::Test {
  protected:
    TempDir scratch_;
    // Initialised from scratch_, so it has to stay declared after it.
    fs::path folder_ = scratch_.path;

    void SetUp() override {
        dialog_.GetGrid()->SetColormap(ramp(4));
        // Called once the grid holds its four colours, as the count at the start is what later
        // changes are compared with.
        dialog_.Start();
        PaletteFilePrompts prompts;
        prompts.save_path = [this] { return std::optional<fs::path>(target_); };
        prompts.open_path = [this] { return std::optional<fs::path>(target_); };
        prompts.ask_overwrite = [this](const fs::path&) {
            ++asked_;
            return replace_;
        };
        prompts.message = [this](const QString& text) { messages_.push_back(text); };
        dialog_.SetPrompts(prompts);
    }

    fs::path target_;
    CAnmEditPaletteDlg dialog_;
    int asked_ = 0;
    // The default answer refuses to overwrite.
    bool replace_ = false;
    std::vector<QString> messages_;
};

TEST_F(EditPalette, SavingAndLoadingBackKeepsEveryColourInOrder) {
    target_ = folder_ / "four.ctb";
    dialog_.OnSave();
    EXPECT_EQ(asked_, 0);
    dialog_.GetGrid()->SetColormap(ramp(9));
    dialog_.OnLoad();
    dColormap loaded;
    // The first four colours of both ramps are equal, so it is the count of 4 instead of 9 that
    // proves the file was loaded.
    ASSERT_EQ(dialog_.GetGrid()->ToColormap(loaded), 4);
    const dColormap expected = ramp(4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(loaded[i].r, expected[i].r);
        EXPECT_EQ(loaded[i].g, expected[i].g);
        EXPECT_EQ(loaded[i].b, expected[i].b);
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(EditPalette, AsksBeforeReplacingAFileAndKeepsItWhenTheAnswerIsNo) {
    target_ = folder_ / "kept.ctb";
    std::ofstream(target_) << "precious";
    dialog_.OnSave();
    EXPECT_EQ(asked_, 1);
    EXPECT_EQ(read_text(target_), "precious");
    replace_ = true;
    dialog_.OnSave();
    EXPECT_EQ(asked_, 2);
    dColormap loaded;
    // The old text is no palette, so a successful load of four colours shows that the file was
    // really replaced.
    EXPECT_TRUE(LoadPaletteFile(target_, loaded));
    EXPECT_EQ(loaded.size(), 4);
}

TEST_F(EditPalette, AFailedWriteIsReported) {
    // The parent folder does not exist, so the file cannot be created.
    target_ = folder_ / "missing" / "folder.ctb";
    dialog_.OnSave();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].startsWith("Failed to save the file"));
    EXPECT_FALSE(fs::exists(target_));
}

TEST_F(EditPalette, ButtonsFollowTheCountAndRemappingIsForcedWhileItDiffers) {
    dialog_.SetRemap(false);
    dialog_.Start();
    dialog_.GetGrid()->SetSelection(3);
    dialog_.OnAdd(); // black before entry 3, selected
    EXPECT_EQ(dialog_.GetGrid()->GetSelection(), 3);
    EXPECT_EQ(dialog_.GetGrid()->GetColor(3), 0u);
    // Five entries against four at the start: remapping is on despite the earlier choice, and the
    // box is locked. Deleting one brings back both the count and that choice.
    EXPECT_TRUE(dialog_.GetRemap());
    EXPECT_FALSE(dialog_.RemapBox()->isEnabled());
    dialog_.OnDelete();
    EXPECT_FALSE(dialog_.GetRemap());
    EXPECT_TRUE(dialog_.RemapBox()->isEnabled());
    dialog_.GetGrid()->SetSelection(3);
    for (int i = 0; i < 3; ++i)
        dialog_.OnDelete(); // the last entry stays selected
    // Three deletions take four entries down to one, and the selection moves down with the end.
    EXPECT_EQ(dialog_.GetGrid()->GetCount(), 1);
    EXPECT_EQ(dialog_.GetGrid()->GetSelection(), 0);
    EXPECT_FALSE(dialog_.Button(kPaletteSave)->isEnabled());
    dialog_.GetGrid()->SetColormap(ramp(256));
    // The grid was filled directly, so the buttons are brought up to date by hand; at 256 entries
    // nothing more can be added.
    dialog_.UpdateControls();
    EXPECT_FALSE(dialog_.Button(kPaletteAdd)->isEnabled());
}

TEST(PaletteGrid, LaysOutTheSmallestSquareThatHoldsEveryEntry) {
    CAnmPaletteGrid grid;
    grid.resize(100, 100);
    // Seventeen entries do not fit in 4 x 4, so the side becomes 5 and cells 17 to 24 exist
    // without an entry.
    for (const auto& [count, side] : {std::pair{16, 4}, {17, 5}, {256, 16}}) {
        grid.SetColormap(ramp(count));
        EXPECT_FALSE(grid.GetCellRect(side * side - 1).isEmpty()) << count;
        EXPECT_TRUE(grid.GetCellRect(side * side).isEmpty()) << count;
    }
    grid.SetColormap(ramp(17));
    EXPECT_EQ(grid.HitTest(grid.GetCellRect(16).center()), 16);
    // A cell without an entry has a rectangle, yet a hit on it gives -1.
    EXPECT_EQ(grid.HitTest(grid.GetCellRect(17).center()), -1);
}

TEST(ColorIndexDialog, ShowsTheHexTextInLowerCase) {
    CAnmColorIndexDlg dialog;
    dColormap map(2);
    map.set_color(1, 255, 128, 128, 255);
    dialog.GetGrid()->SetColormap(map);
    dialog.GetFields()->Show(*dialog.GetGrid(), 1);
    // 255 is ff and 128 is 80, two digits for each channel.
    EXPECT_EQ(dialog.GetFields()->Hex(), "#ff8080");
}

} // namespace
