/*
 * Checks the rename dialog against real files in a temporary folder, and the layout of the
 * original size dialog around pictures of several sizes. To reach the moment between the dialog's
 * look at a name and the rename itself, it puts its own rename and renameat2 in front of the C
 * library's; they can write another program's file or refuse a flag before passing the call on.
 * Two shared variables steer them, so a test sets these before OnOK and resets them afterwards.
 * Stop messages are collected by a callback instead of being shown.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "composer/contents/com_original_size_dlg.h"
#include "composer/contents/com_rename_dlg.h"
#include "contents_fixture.h"
#include "support/libc_interposition.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

/// A file that another program writes under this path just before this one renames an
/// entry to it: the moment between a look at the name and the rename.
std::string written_before_rename;

/// Whether renameat2 answers as a file system that cannot refuse a replacement in the
/// rename itself: EINVAL for RENAME_NOREPLACE, after the other program's file is written.
bool refuse_noreplace = false;

} // namespace

#if QUOR_INTERPOSE_LIBC
namespace {

// Acts only when the target is exactly the path a test has set, so other renames pass untouched.
// The path is cleared before the file is written, so this happens once even if the dialog tries a
// second call after a refused one.
void write_the_other_programs_file(const char* to) {
    if (written_before_rename.empty() || written_before_rename != to) return;
    written_before_rename.clear();
    std::ofstream(to) << "the other program's file";
}

} // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
    // RTLD_NEXT finds the next definition after this one, the C library's own; calling rename by
    // name here would only call this function again.
    static auto real =
        reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    write_the_other_programs_file(to);
    return real(from, to);
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned flags) noexcept {
    static auto real = reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned)>(
        ::dlsym(RTLD_NEXT, "renameat2"));
    // Written before the refusal, so that whatever the dialog tries next already meets the other
    // program's file.
    write_the_other_programs_file(to);
    // Only calls that carry the flag are refused; a plain rename through this function still
    // reaches the real one.
    if (refuse_noreplace && (flags & RENAME_NOREPLACE) != 0) {
        errno = EINVAL;
        return -1;
    }
    return real(from_dir, from, to_dir, to, flags);
}
#endif

TEST(ContentsRenameDlg, RefusesEmptyForeignAndTakenNames) {
    TempDir dir;
    touchFile(dir.path / "a.txt");
    touchFile(dir.path / "taken.txt");
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"", "Specify a file name."},
        {"x/y", "Cannot change the file name to the specified one."},
        {"c:d", "Cannot change the file name to the specified one."},
        {"back\\slash", "Cannot change the file name to the specified one."},
        {"..", "Cannot change the file name to the specified one."},
        {"taken.txt",
         "Cannot change the file name to the specified one.\n\"taken.txt\" is already in the "
         "folder."},
    };
    for (const auto& c : cases) {
        // A new dialog for each name, so that no message or result carries over from the case
        // before.
        CComRenameDlg dialog(dir.path.string(), (dir.path / "a.txt").string());
        std::vector<QString> stops;
        dialog.SetStopMessage([&](QWidget*, const QString& text) { stops.push_back(text); });
        dialog.ToField()->setText(c.name);
        dialog.OnOK();
        EXPECT_EQ(stops, std::vector<QString>{c.message}) << c.name;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.name;
    }
    EXPECT_TRUE(fs::exists(dir.path / "a.txt"));
    // Its single byte is still there, and a.txt above still exists, so nothing was renamed over
    // it.
    EXPECT_EQ(fs::file_size(dir.path / "taken.txt"), 1u);
}

TEST(ContentsRenameDlg, RenamesWithinTheFolder) {
    TempDir dir;
    touchFile(dir.path / "a.txt");
    CComRenameDlg dialog(dir.path.string(), (dir.path / "a.txt").string());
    EXPECT_EQ(dialog.ToField()->text(), "a.txt");
    // A space and a letter outside ASCII must survive the way from the field to the file system.
    dialog.ToField()->setText("b é.txt");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(fs::exists(dir.path / "b é.txt"));
    EXPECT_FALSE(fs::exists(dir.path / "a.txt"));
}

// A name another program takes between the look at it and the rename is not replaced.
TEST(ContentsRenameDlg, NeverReplacesAnEntryThatAppearsUnderTheNewName) {
    // Without the replaced functions the other program's file would never appear, so there would
    // be nothing to check.
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the C library's calls cannot be watched here";
    TempDir dir;
    touchFile(dir.path / "a.txt");
    CComRenameDlg dialog(dir.path.string(), (dir.path / "a.txt").string());
    std::vector<QString> stops;
    dialog.SetStopMessage([&](QWidget*, const QString& text) { stops.push_back(text); });
    dialog.ToField()->setText("b.txt");
    // The file does not exist yet while the name is typed and looked at; it appears only inside
    // the rename call.
    written_before_rename = (dir.path / "b.txt").string();
    dialog.OnOK();
    // Cleared here as well, in case no rename reached the path, so that it cannot act in a later
    // test.
    written_before_rename.clear();
    std::string kept;
    std::getline(std::ifstream(dir.path / "b.txt"), kept);
    EXPECT_EQ(kept, "the other program's file");
    EXPECT_TRUE(fs::exists(dir.path / "a.txt"));
    EXPECT_EQ(stops, std::vector<QString>{"Cannot change the file name to the specified one.\n"
                                          "\"b.txt\" is already in the folder."});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

// On a file system that refuses RENAME_NOREPLACE, a file is renamed through a second link,
// which refuses a name taken meanwhile as the rename would; a folder is renamed plainly.
TEST(ContentsRenameDlg, RenamesWithoutReplacingWhereTheFileSystemRefusesTheFlag) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the C library's calls cannot be watched here";
    TempDir dir;
    // The content tells this file from the other program's, so the check at the end shows that
    // b.txt really is the renamed one.
    std::ofstream(dir.path / "a.txt") << "mine";
    fs::create_directory(dir.path / "folder");
    touchFile(dir.path / "folder" / "inside.txt");
    touchFile(dir.path / "c.txt");
    refuse_noreplace = true;
    const struct {
        const char* from;
        const char* to;
        bool taken_meanwhile;
        const char* stop;
    } cases[] = {
        {"a.txt", "b.txt", false, nullptr},
        {"folder", "renamed", false, nullptr},
        {"c.txt", "d.txt", true,
         "Cannot change the file name to the specified one.\n\"d.txt\" is already in the "
         "folder."},
    };
    for (const auto& c : cases) {
        CComRenameDlg dialog(dir.path.string(), (dir.path / c.from).string());
        std::vector<QString> stops;
        dialog.SetStopMessage([&](QWidget*, const QString& text) { stops.push_back(text); });
        dialog.ToField()->setText(c.to);
        // Only d.txt is taken in the meantime; for the other cases the path stays empty and
        // nothing is written.
        if (c.taken_meanwhile) written_before_rename = (dir.path / c.to).string();
        dialog.OnOK();
        written_before_rename.clear();
        EXPECT_EQ(stops, c.stop ? std::vector<QString>{c.stop} : std::vector<QString>{}) << c.to;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.stop == nullptr) << c.to;
        // The old name remains exactly when the rename was stopped, so a stopped rename loses no
        // file and a successful one leaves no second link behind.
        EXPECT_EQ(fs::exists(dir.path / c.from), c.stop != nullptr) << c.from;
    }
    // The flag is shared by the whole program. The checks in the loop are EXPECTs, which do not
    // leave the test, so a failed one still gets here.
    refuse_noreplace = false;
    std::string text;
    std::getline(std::ifstream(dir.path / "b.txt"), text);
    EXPECT_EQ(text, "mine");
    EXPECT_TRUE(fs::exists(dir.path / "renamed" / "inside.txt"));
    std::getline(std::ifstream(dir.path / "d.txt"), text);
    EXPECT_EQ(text, "the other program's file");
}

// A rename the file system refuses is told with its cause, and the dialog stays open.
TEST(ContentsRenameDlg, TellsWhyTheFileSystemRefusedTheRename) {
    TempDir dir;
    touchFile(dir.path / "gone.txt");
    CComRenameDlg gone(dir.path.string(), (dir.path / "gone.txt").string());
    // Removed after the dialog was built on it, so the source is missing only when OnOK tries the
    // rename.
    fs::remove(dir.path / "gone.txt");
    std::vector<QString> stops;
    gone.SetStopMessage([&](QWidget*, const QString& text) { stops.push_back(text); });
    gone.ToField()->setText("new.txt");
    gone.OnOK();
    EXPECT_EQ(stops, std::vector<QString>{"Cannot change the file name to the specified one.\n"
                                          "\"gone.txt\" is no longer in the folder."});
    EXPECT_NE(gone.result(), QDialog::Accepted);

    if (::geteuid() == 0) GTEST_SKIP() << "the superuser renames in any folder";
    touchFile(dir.path / "kept.txt");
    // Renaming changes the folder and not the file, so it is the folder that loses its write
    // permission.
    fs::permissions(dir.path, fs::perms::owner_write, fs::perm_options::remove);
    CComRenameDlg refused(dir.path.string(), (dir.path / "kept.txt").string());
    stops.clear();
    refused.SetStopMessage([&](QWidget*, const QString& text) { stops.push_back(text); });
    refused.ToField()->setText("other.txt");
    refused.OnOK();
    // Given back before the checks, so that the temporary folder can be removed whatever they
    // find.
    fs::permissions(dir.path, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(stops, std::vector<QString>{"Cannot change the file name to the specified one.\n"
                                          "The folder does not let you rename \"kept.txt\"."});
    EXPECT_TRUE(fs::exists(dir.path / "kept.txt"));
}

TEST(ContentsOriginalSizeDlg, SizesItselfToTheImage) {
    TempDir dir;
    writePicture(dir.path / "p.png", 100, 80);
    CComOriginalSizeDlg dialog((dir.path / "p.png").string());
    // The frame is the picture plus 6 each way: 106 x 86. The width 106 + 24 = 130 is raised to
    // 150, which centres the frame at (150 - 106) / 2 = 22; the height is 86 + 94 = 180.
    EXPECT_EQ(dialog.size(), QSize(150, 180));
    EXPECT_EQ(dialog.Frame()->geometry().size(), QSize(106, 86));
    EXPECT_EQ(dialog.Frame()->x(), 22);
    EXPECT_EQ(dialog.OkButton()->y(), 115);
    EXPECT_EQ(CComOriginalSizeDlg::FullSizeImage().size(), QSize(100, 80));

    writePicture(dir.path / "wide.png", 400, 20);
    CComOriginalSizeDlg wide((dir.path / "wide.png").string());
    // Here 406 + 24 = 430 is above 150 and stands, with the frame at 12; the height is 26 + 94 =
    // 120.
    EXPECT_EQ(wide.size(), QSize(430, 120));
    EXPECT_EQ(wide.Frame()->x(), 12);

    CComOriginalSizeDlg unreadable((dir.path / "missing.png").string());
    // An unreadable picture still gives a dialog, in the size that an empty picture leads to: 150
    // wide and 6 + 94 = 100 high.
    EXPECT_EQ(unreadable.size(), QSize(150, 100));
    // Rendering the dialog runs its painting code; the resulting picture is not compared with
    // anything.
    wide.grab();
}
