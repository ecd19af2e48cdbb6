/*
 * Tests the text handling of file paths: splitting them, numbering names, shortening long ones and
 * walking a file dialog's result buffer. Most tests run a table of cases and print the input on a
 * failure. next_name() joins the parts from SplitNumberedName again, so the split is also checked
 * through the names it leads to.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "animator/res/anm_strings.h"
#include "animator/utils/file_dialog_paths.h"
#include "animator/utils/path_names.h"

TEST(PathNames, SplitsAPathIntoFolderNameAndTitle) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* title;
    };
    // The folder keeps its closing separator, so folder plus name gives the path again. The title
    // loses only the last extension: anim.b.gif becomes anim.b.
    for (const Case& c : {
             Case{"/x/a.gif", "/x/", "a.gif", "a"},
             Case{"/x/y/anim.b.gif", "/x/y/", "anim.b.gif", "anim.b"},
             Case{"a.gif", "", "a.gif", "a"},
             Case{"/x/noext", "/x/", "noext", "noext"},
             Case{"/x/", "/x/", "", ""},
         }) {
        EXPECT_EQ(GetPathFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(GetPathFileName(c.path), c.name) << c.path;
        EXPECT_EQ(GetPathFileTitle(c.path), c.title) << c.path;
    }
}

/// The name the Save Frame command proposes after `name`.
std::string next_name(const std::string& name) {
    std::string prefix, suffix;
    int digits = -7;
    const int value = SplitNumberedName(name, prefix, suffix, digits);
    char number[16];
    // The old digit count is a minimum width, so 9 in three digits becomes 010 while 99 in two
    // grows to 100. A name without digits has width 0 and an empty prefix, which puts the 1 in
    // front.
    std::snprintf(number, sizeof number, "%0*d", digits, value + 1);
    return prefix + number + suffix;
}

TEST(PathNames, SplitsANumberedName) {
    struct Case {
        const char* name;
        int value;
        const char* prefix;
        const char* suffix;
        int digits;
    };
    // The last run of digits counts, so f1x22 splits after f1x. A number too large stops at
    // 2147483646, which leaves room for the caller to add 1 without overflow.
    for (const Case& c : {
             Case{"frame000.gif", 0, "frame", ".gif", 3},
             Case{"a12b", 12, "a", "b", 2},
             Case{"12", 12, "", "", 2},
             Case{"f1x22.gif", 22, "f1x", ".gif", 2},
             Case{"anim.gif", 0, "", "anim.gif", 0},
             Case{"f99999999999999.gif", 2147483646, "f", ".gif", 14},
         }) {
        // The starting values differ from every expected result, so an output that is not written
        // shows up.
        std::string prefix = "?", suffix = "?";
        int digits = -1;
        EXPECT_EQ(SplitNumberedName(c.name, prefix, suffix, digits), c.value) << c.name;
        EXPECT_EQ(prefix, c.prefix) << c.name;
        EXPECT_EQ(suffix, c.suffix) << c.name;
        EXPECT_EQ(digits, c.digits) << c.name;
    }
    std::string prefix = "kept", suffix;
    int digits = 5;
    // An empty name returns -1, which sets it apart from the 0 of a name without digits, and
    // leaves the outputs alone.
    EXPECT_EQ(SplitNumberedName("", prefix, suffix, digits), -1);
    EXPECT_EQ(prefix, "kept");

    EXPECT_EQ(next_name(LoadAnmString(IDS_ANM_FIRST_FRAME_FILE_NAME)), "frame001.gif");
    EXPECT_EQ(next_name("frame009.gif"), "frame010.gif");
    EXPECT_EQ(next_name("frame99.gif"), "frame100.gif");
    EXPECT_EQ(next_name("anim.gif"), "1anim.gif");
}

TEST(PathNames, AbbreviatesLongPaths) {
    struct Case {
        const char* path;
        size_t max;
        bool keep_name;
        const char* result;
    };
    // The first folder and the name are kept, with as many folders before the name as fit.
    // "/home/.../a.gif" has 15 characters, so a limit of 15 takes it and 14 falls back to the
    // name.
    for (const Case& c : {
             Case{"/home/u/docs/a.gif", 18, true, "/home/u/docs/a.gif"}, // fits
             Case{"/home/u/docs/a.gif", 17, true, "/home/.../a.gif"},
             Case{"/home/u/docs/a.gif", 15, true, "/home/.../a.gif"},
             Case{"/home/u/docs/deep/a.gif", 20, true, "/home/.../deep/a.gif"},
             Case{"/home/u/docs/a.gif", 14, true, "a.gif"}, // not even volume/.../name
             Case{"/home/u/docs/long.gif", 5, true, "long.gif"},
             Case{"/home/u/docs/long.gif", 5, false, ""},
             Case{"/home/long.gif", 10, true, "long.gif"},
             Case{"rel/dir/more/a.gif", 14, true, "rel/.../a.gif"},
         }) {
        std::string path = c.path;
        AbbreviatePath(path, c.max, c.keep_name);
        EXPECT_EQ(path, c.result) << c.path << " " << c.max;
        // The one result that may exceed the limit is the bare name, and only when keep_name asks
        // for it.
        EXPECT_TRUE(path.size() <= c.max || (c.keep_name && path == GetPathFileName(c.path)));
    }
}

TEST(FileDialogPaths, WalksSingleAndMultipleSelections) {
    using namespace std::string_literals;
    struct Case {
        std::string buffer;
        bool multiple;
        std::vector<std::string> paths;
    };
    // The s suffix keeps the zero bytes inside the strings. With several files the buffer holds
    // the folder first and then the names, each ended by a zero.
    const Case cases[] = {
        {"/x/a.gif\0"s, false, {"/x/a.gif"}},
        {"/x/a.gif\0\0"s, true, {"/x/a.gif"}}, // one file of a multiple selection
        {"/x\0a.gif\0b.gif\0\0"s, true, {"/x/a.gif", "/x/b.gif"}},
        {"/\0a.gif\0\0"s, true, {"/a.gif"}}, // no doubled separator after the root
        {"/x/\0a.gif\0b.gif"s, true, {"/x/a.gif", "/x/b.gif"}}, // the end of the buffer ends it
    };
    for (const Case& c : cases) {
        const FileDialogResult dialog{c.buffer, c.multiple};
        std::vector<std::string> paths;
        // GetNextPathName moves the position on and sets it to kNoMorePaths after the last path.
        // The limit of 10 ends the loop if that never happens.
        for (size_t at = 0; at != kNoMorePaths && paths.size() < 10;)
            paths.push_back(GetNextPathName(at, dialog));
        EXPECT_EQ(paths, c.paths);
    }
    size_t at = kNoMorePaths;
    EXPECT_EQ(GetNextPathName(at, FileDialogResult{"/x\0a\0\0"s, true}), "");
}
