#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>

#include "platform/save/save_name_dialog.h"
#include "support/busy_machine.h"
#include "support/temp_dir.h"

namespace {

/// Types `name` into the dialog's name field, over what it held, and presses Save.
void type_and_save(QFileDialog& dialog, const QString& name) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, name);
    dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
        ->button(QDialogButtonBox::Save)
        ->click();
}

/// Answers the next message box on top with No, noting its text.
void answer_no_later(QString& text) {
    QTimer::singleShot(0, [&text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return answer_no_later(text);
        text = box->text();
        box->button(QMessageBox::No)->click();
    });
}

QString settle_document(const QString& chosen) {
    return chosen.endsWith(".mif") ? chosen : chosen + ".mif";
}

TEST(SaveNameDialog, AsksAboutReplacingTheFileThatWillReallyBeWritten) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path.string());
    std::ofstream(dir.path / "photo.png.mif") << "kept";
    std::ofstream(dir.path / "old.png") << "a picture";
    platform::SaveNameDialog dialog(nullptr, "Save As", "Glyphon Files (*.mif)", settle_document);
    dialog.setDirectory(folder);
    dialog.open();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, test_support::kBusyMachineWaitMs));

    // "photo.png" would be written as "photo.png.mif", which is there: the dialog asks, and No
    // keeps it open.
    QString question;
    answer_no_later(question);
    type_and_save(dialog, "photo.png");
    EXPECT_TRUE(question.contains("photo.png.mif")) << question.toStdString();
    EXPECT_TRUE(dialog.isVisible());

    // "old.png" is there, but the save writes "old.png.mif", which is not: no question.
    type_and_save(dialog, "old.png");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SettledFile(), folder + "/old.png.mif");
}

} // namespace
