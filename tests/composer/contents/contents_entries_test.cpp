/*
 * Checks the helpers behind the contents list, which classify names, scan folders, recognise
 * applet folders, phrase sizes, delete trees and map cell sizes. The scan tests share a small
 * folder tree, built afresh in a temporary folder before each of them. The deletion test makes its
 * own tree, and the remaining tests touch no files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "composer/contents/contents_entries.h"
#include "contents_fixture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

// The last extension decides, whatever its case: a.wav.gif is a picture. A name that is nothing
// but .wav counts as other.
TEST(ContentsEntryKind, TellsKindsByNameInTestingOrder) {
    const struct {
        const char* path;
        ContentsEntryKind kind;
    } cases[] = {
        {"/f/b.GIF", kEntryImage},    {"/f/pic.tiff", kEntryImage},
        {"/f/song.wav", kEntrySound}, {"/f/x.wave", kEntrySound},
        {"/f/tune.MID", kEntrySound}, {"/f/look.css", kEntryStyleSheet},
        {"/f/y.json", kEntryScript},  {"/f/a.txt", kEntryOther},
        {".wav", kEntryOther},        {"/f/a.wav.gif", kEntryImage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetEntryKind(c.path), c.kind) << c.path;
}

TEST(ContentsEntryKind, SplitsAtTheLastSlash) {
    std::string folder;
    EXPECT_EQ(SplitPath("/home/u/a.gif", folder), "a.gif");
    EXPECT_EQ(folder, "/home/u");
    // The variable still holds /home/u here, so the empty result proves that a path without a
    // slash clears it.
    EXPECT_EQ(SplitPath("plain", folder), "plain");
    EXPECT_EQ(folder, "");
}

class ContentsScan : public ::testing::Test {
  protected:
    void SetUp() override {
        // .hidden.gif would pass the image filter by its extension, yet no expected list holds it.
        for (const char* name : {"a.txt", "b.GIF", "c.jpg", "d.wav", "e.png", ".hidden.gif"})
            touchFile(dir.path / name);
        fs::create_directory(dir.path / "plain");
        fs::create_directory(dir.path / "App");
        for (const char* name : {"App.html", "App.jar", "App.gif"})
            touchFile(dir.path / "App" / name);
        fs::create_directory(dir.path / "half"); // a page without code is no applet
        touchFile(dir.path / "half" / "half.htm");
    }
    std::vector<std::string> scan(int filter) {
        return ScanContentsFolder(dir.path.string(), filter);
    }
    TempDir dir;
};

TEST_F(ContentsScan, KeepsWhatEachFilterAsksForSortedWithoutCase) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(scan(0), (Names{"b.GIF", "c.jpg", "e.png"}));
    EXPECT_EQ(scan(1), Names{});
    EXPECT_EQ(scan(2), Names{"d.wav"});
    EXPECT_EQ(scan(4), Names{"App"});
    // The applet folder joins the files under 6 but not under 7. Sorting ignores case: a.txt
    // precedes App because '.' sorts before 'p', while plain byte order would put App first.
    EXPECT_EQ(scan(6), (Names{"a.txt", "App", "b.GIF", "c.jpg", "d.wav", "e.png"}));
    EXPECT_EQ(scan(7), (Names{"a.txt", "b.GIF", "c.jpg", "d.wav", "e.png"}));
    EXPECT_EQ(scan(8), Names{"c.jpg"});
    EXPECT_EQ(scan(9), Names{"b.GIF"});
    EXPECT_EQ(scan(15), Names{"e.png"});
    // A filter number with no meaning of its own lists the same as 7.
    EXPECT_EQ(scan(42), scan(7));
}

TEST_F(ContentsScan, AppletFoldersNeedAPageAndCode) {
    EXPECT_TRUE(IsAppletFolder(dir.path.string(), "App"));
    EXPECT_FALSE(IsAppletFolder(dir.path.string(), "half"));
    EXPECT_FALSE(IsAppletFolder(dir.path.string(), "plain"));
    EXPECT_EQ(AppletPicture(dir.path.string(), "App"), (dir.path / "App" / "App.gif").string());
    EXPECT_TRUE(IsAppletEntry((dir.path / "App").string()));
}

TEST_F(ContentsScan, AFolderThatCannotBeListedGivesNothing) {
    EXPECT_TRUE(ScanContentsFolder((dir.path / "missing").string(), 7).empty());
    EXPECT_TRUE(ScanContentsFolder((dir.path / "a.txt").string(), 7).empty());
}

TEST(ContentsSizeText, ChangesUnitAtEachThousandTwentyFour) {
    EXPECT_EQ(FileSizeText(0), " File Size: 0bytes");
    EXPECT_EQ(FileSizeText(1023), " File Size: 1023bytes");
    EXPECT_EQ(FileSizeText(1024), " File Size: 1.0KB");
    // The unit is picked before rounding: one byte short of a megabyte stays in KB, and 1023.999
    // rounds to 1024.0.
    EXPECT_EQ(FileSizeText(1048575), " File Size: 1024.0KB");
    EXPECT_EQ(FileSizeText(1048576), " File Size: 1.0MB");
    // Five gigabytes still read in megabytes, 5 * 1024. The ull suffix keeps the shift from
    // overflowing an int.
    EXPECT_EQ(FileSizeText(5ull << 30), " File Size: 5120.0MB");
}

TEST(ContentsDeleteTree, RemovesEverythingBelowButNeverFollowsALink) {
    TempDir dir;
    const fs::path outside = dir.path / "outside";
    fs::create_directories(outside);
    touchFile(outside / "keep.txt");
    const fs::path tree = dir.path / "tree";
    fs::create_directories(tree / "sub" / "deeper");
    touchFile(tree / "a.txt");
    touchFile(tree / "sub" / "deeper" / "b.txt");
    // The link sits inside the tree but points outside it, so deletion must remove the link itself
    // and leave keep.txt alone.
    fs::create_directory_symlink(outside, tree / "sub" / "link");

    EXPECT_TRUE(DeleteFolderTree(tree.string()));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_FALSE(DeleteFolderTree((dir.path / "missing").string()));
}

TEST(ContentsCellSize, MapsTheSharedSizeIndex) {
    const int sides[] = {32, 48, 64, 80, 96, 128};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(CellSizeFromIndex(i), sides[i]);
        EXPECT_EQ(IndexFromCellSize(sides[i]), i);
    }
    // An index out of range falls back to 80, the side at index 3, whereas an unknown side gives
    // -1.
    EXPECT_EQ(CellSizeFromIndex(-1), 80);
    EXPECT_EQ(CellSizeFromIndex(6), 80);
    EXPECT_EQ(IndexFromCellSize(50), -1);
}
