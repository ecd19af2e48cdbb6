#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/save/save_backup_prompt.h"
#include "support/libc_faults.h"
#include "support/libc_interposition.h"
#include "support/lock_holder.h"
#include "support/outside_names.h"
#include "support/temp_dir.h"

namespace {

/// Presses `key` in the modal dialog once it is shown; the timer waits for it.
void press_in_dialog(int key) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, key] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(dialog, &press);
    });
    timer->start(10);
}

/// What a message box showed: the format of its text and its text.
struct SeenBox {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
};

/// Notes the next message box into `seen` once it is shown and closes it with Escape.
void note_and_escape(SeenBox& seen) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        timer->stop();
        timer->deleteLater();
        seen = {box->textFormat(), box->text()};
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    });
    timer->start(10);
}

} // namespace

// Enter and Esc take the answers that change no file: Keep opens the file as it is, Esc
// opens nothing.
TEST(SaveBackupPrompt, EnterKeepsBothFilesAndEscapeCancels) {
    const platform::TornFile torn{
        "/data/doc.bmp", "/data/doc.bmp.backup-7-0", "/data/doc.bmp.save-7-1", {}};
    press_in_dialog(Qt::Key_Return);
    EXPECT_EQ(platform::AskAboutSaveBackup(nullptr, "Composer", torn),
              platform::SaveBackupChoice::keep);
    press_in_dialog(Qt::Key_Escape);
    EXPECT_EQ(platform::AskAboutSaveBackup(nullptr, "Composer", torn),
              platform::SaveBackupChoice::cancel);
    // Both whole versions are named for what they hold, and earlier ones where there are.
    const QString text = platform::SaveBackupMessage(torn);
    EXPECT_TRUE(text.contains("/data/doc.bmp.backup-7-0 holds /data/doc.bmp as it was before"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("/data/doc.bmp.save-7-1 holds what the save was writing"));
    const platform::TornFile again{torn.file, torn.before, torn.saved, {"/data/doc.bmp.save-5-0"}};
    EXPECT_TRUE(platform::SaveBackupMessage(again).contains("/data/doc.bmp.save-5-0"));
}

// A path another user named (a shared folder's name) may hold line breaks and words that read
// as the program's own: the message shows its control characters as codes.
TEST(SaveBackupPrompt, PathsAreShownWithTheirControlCharactersAsCodes) {
    const platform::TornFile torn{"/shared/a\nRun: x/doc.bmp",
                                  "/shared/a\nRun: x/doc.bmp.backup-7",
                                  "/shared/a\nRun: x/doc.bmp.save-7",
                                  {"/shared/b\rc"}};
    const QString text = platform::SaveBackupMessage(torn);
    EXPECT_FALSE(text.contains("a\nRun")) << text.toStdString();
    EXPECT_FALSE(text.contains('\r'));
    EXPECT_TRUE(text.contains("/shared/a\\x0aRun: x/doc.bmp.backup-7")) << text.toStdString();
    EXPECT_TRUE(text.contains("/shared/b\\x0dc"));
}

// A folder another user named with markup, separators or format characters: the question
// shows its text as plain text, markup as written and the other characters as their codes,
// so that no folder's name reads as the program's words, hides them or turns them round.
TEST(SaveBackupPrompt, TheQuestionShowsAnotherUsersFolderNamesAsPlainText) {
    for (const OutsideName& name : kOutsideNames) {
        SCOPED_TRACE(name.what);
        const std::string folder = std::string("/shared/") + name.name;
        const platform::TornFile torn{folder + "/doc.bmp",
                                      folder + "/doc.bmp.backup-7",
                                      folder + "/doc.bmp.save-7",
                                      {folder + "/doc.bmp.save-5"}};
        SeenBox seen;
        note_and_escape(seen);
        EXPECT_EQ(platform::AskAboutSaveBackup(nullptr, "Composer", torn),
                  platform::SaveBackupChoice::cancel);
        EXPECT_EQ(seen.format, Qt::PlainText);
        const QString shown = QStringLiteral("/shared/") + QString::fromUtf8(name.shown);
        EXPECT_TRUE(seen.text.contains(shown + "/doc.bmp.backup-7 holds " + shown +
                                       "/doc.bmp as it was before"))
            << seen.text.toStdString();
        EXPECT_TRUE(seen.text.contains(shown + "/doc.bmp.save-5")) << seen.text.toStdString();
        EXPECT_FALSE(HoldsFormatOrSeparator(seen.text)) << seen.text.toStdString();
    }
}

// On a file system without attributes, a state folder that cannot be read is told before
// the file opens, naming the folder: the mark of a cut save that lies there may be missed.
TEST(SaveBackupPrompt, AStateFolderThatCannotBeReadIsTold) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    marks_unsupported = true;
    TempDir dir;
    const std::string file = dir.write("doc.bmp", {'B', 'M'});
    dir.write("state", {'x'});
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string restore = saved ? saved : "";
    ::setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
    QStringList messages;
    const auto opened = platform::SettleSaveBackup(
        file, [](const platform::TornFile&) { return platform::SaveBackupChoice::cancel; },
        [&](const QString& text) { messages << text; });
    marks_unsupported = false;
    if (saved)
        ::setenv("XDG_STATE_HOME", restore.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->path, file);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages[0].contains(QString::fromStdString(dir.file("state") + "/quor105/save-marks")))
        << messages[0].toStdString();
}

// A torn file written since by another program is asked nothing: it opens as it is, and the
// message names both versions of the cut save, which stay; the next opening says nothing.
TEST(SaveBackupPrompt, AFileChangedSinceOpensAsItIsAndItsVersionsAreNamedOnce) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TempDir dir;
    const std::string file = dir.write("doc.bmp", std::vector<unsigned char>(300000, 'o'));
    std::filesystem::create_hard_link(file, dir.file("other.bmp"));
    ASSERT_TRUE(TearByAKilledSave(file, 300000, 'n'));
    std::ofstream(file, std::ios::binary | std::ios::in) << "another program's bytes";
    QStringList messages;
    int asked = 0;
    const auto ask = [&](const platform::TornFile&) {
        ++asked;
        return platform::SaveBackupChoice::cancel;
    };
    const auto tell = [&](const QString& text) { messages << text; };
    const auto opened = platform::SettleSaveBackup(file, ask, tell);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->path, file);
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("was changed since a save of it was cut short"))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(dir.file("doc.bmp.backup-"))));
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(dir.file("doc.bmp.save-"))));
    ASSERT_TRUE(platform::SettleSaveBackup(file, ask, tell));
    EXPECT_EQ(messages.size(), 1);
}

// A file another program holds locked opens after a bounded wait, as it is, and the user is
// told why nothing was settled; a torn file the user may not write is told, not asked.
TEST(SaveBackupPrompt, AFileThatCannotBeSettledNowIsTold) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TempDir dir;
    const std::string file = dir.write("doc.bmp", std::vector<unsigned char>(300000, 'o'));
    std::filesystem::create_hard_link(file, dir.file("other.bmp"));
    ASSERT_TRUE(TearByAKilledSave(file, 300000, 'n'));
    int asked = 0;
    QStringList messages;
    const auto ask = [&](const platform::TornFile&) {
        ++asked;
        return platform::SaveBackupChoice::cancel;
    };
    const auto tell = [&](const QString& text) { messages << text; };
    {
        std::optional<platform::FileToOpen> opened;
        {
            const LockHolder holder(file);
            opened = platform::SettleSaveBackup(file, ask, tell);
        }
        ASSERT_TRUE(opened);
        EXPECT_EQ(asked, 0);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("Another program is using")) << messages[0].toStdString();
    }
    ::chmod(file.c_str(), 0444);
    messages.clear();
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string saved_state = state ? state : "";
    ::setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
    ASSERT_TRUE(platform::SettleSaveBackup(file, ask, tell));
    if (state)
        ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("You may not write it")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(dir.file("doc.bmp.backup-"))));
}

// The two versions' names are swapped while the question is on screen (as another user who
// may rename in the folder could): Open a Copy opens nothing rather than the other version,
// and Restore Before and Finish the Save put in no wrong bytes; each says why.
TEST(SaveBackupPrompt, NamesSwappedWhileAskedOpenOrPutInNoOtherVersion) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const auto answer :
         {platform::SaveBackupChoice::open_copy, platform::SaveBackupChoice::restore,
          platform::SaveBackupChoice::finish}) {
        SCOPED_TRACE(int(answer));
        TempDir dir;
        const std::vector<unsigned char> old(300000, 'o');
        const std::string file = dir.write("doc.bmp", old);
        std::filesystem::create_hard_link(file, dir.file("other.bmp"));
        ASSERT_TRUE(TearByAKilledSave(file, 200000, 'n'));
        const std::vector<unsigned char> torn = TempDir::read(file);
        const auto ask = [&](const platform::TornFile& found) {
            ::renameat2(AT_FDCWD, found.before.c_str(), AT_FDCWD, found.saved.c_str(),
                        RENAME_EXCHANGE);
            return answer;
        };
        QStringList messages;
        const auto opened =
            platform::SettleSaveBackup(file, ask, [&](const QString& text) { messages << text; });
        EXPECT_FALSE(opened) << "opened " << opened->path;
        EXPECT_EQ(TempDir::read(file), torn) << "the file changed";
        EXPECT_EQ(messages.size(), 1);
    }
}
