#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>

#include "platform/save_backup_prompt.h"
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

} // namespace

// Enter and Esc take the answers that change no file: Keep opens the file as it is, Esc
// opens nothing.
TEST(SaveBackupPrompt, EnterKeepsBothFilesAndEscapeCancels) {
    const platform::TornFile torn{"/data/doc.bmp", "/data/doc.bmp.backup-7-0",
                                  "/data/doc.bmp.backup-7-0", 1};
    press_in_dialog(Qt::Key_Return);
    EXPECT_EQ(platform::AskAboutSaveBackup(nullptr, "Composer", torn),
              platform::SaveBackupChoice::keep);
    press_in_dialog(Qt::Key_Escape);
    EXPECT_EQ(platform::AskAboutSaveBackup(nullptr, "Composer", torn),
              platform::SaveBackupChoice::cancel);
    const QString text = platform::SaveBackupMessage(torn);
    EXPECT_TRUE(text.contains("/data/doc.bmp.backup-7-0 holds the whole file as it was before"))
        << text.toStdString();
    // After two cut saves in a row each backup is said for what it holds, and the one
    // Restore and Open a Copy take is the last whole version.
    const platform::TornFile twice{"/data/doc.bmp", "/data/doc.bmp.backup-7-0",
                                   "/data/doc.bmp.backup-8-0", 2};
    const QString both = platform::SaveBackupMessage(twice);
    EXPECT_TRUE(both.contains("2 saves of /data/doc.bmp in a row were cut short"))
        << both.toStdString();
    EXPECT_TRUE(both.contains("/data/doc.bmp.backup-7-0 holds the last whole version"));
    EXPECT_TRUE(both.contains("/data/doc.bmp.backup-8-0, the backup of the last save, holds the "
                              "file as the saves before it had left it, torn too"));
    EXPECT_TRUE(both.contains("Restore puts the contents of /data/doc.bmp.backup-7-0 back"));
}

// A state folder that cannot be read is told before the file opens, naming the folder: a
// backup whose record lies there may be missed.
TEST(SaveBackupPrompt, AStateFolderThatCannotBeReadIsTold) {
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
    if (saved)
        ::setenv("XDG_STATE_HOME", restore.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->path, file);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages[0].contains(QString::fromStdString(dir.file("state") + "/quor105/save-backups")))
        << messages[0].toStdString();
}
