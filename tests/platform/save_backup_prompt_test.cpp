#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include "platform/save_backup_prompt.h"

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
    const std::filesystem::path file = "/data/doc.bmp", backup = "/data/doc.bmp.backup-7-0";
    press_in_dialog(Qt::Key_Return);
    EXPECT_EQ(platform::AskAboutSaveBackup(nullptr, "Composer", file, backup),
              platform::SaveBackupChoice::keep);
    press_in_dialog(Qt::Key_Escape);
    EXPECT_EQ(platform::AskAboutSaveBackup(nullptr, "Composer", file, backup),
              platform::SaveBackupChoice::cancel);
    const QString text = platform::SaveBackupMessage(file, backup);
    EXPECT_TRUE(text.contains("/data/doc.bmp.backup-7-0 holds the whole file as it was before"))
        << text.toStdString();
}
