/*
 * Shows dialogs under platform::InstallDialogFrames and checks the size and flags they end up
 * with. A plain dialog and a message box get equal minimum and maximum sizes, while a file dialog
 * keeps a range. Each test installs the frames on qApp before it shows its dialog, so a
 * QApplication must already exist.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "platform/dialog_frame.h"

namespace {

// Masking a dialog's flags with both hints gives zero only when neither button is present.
constexpr Qt::WindowFlags kSizeButtons =
    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

TEST(DialogFrame, ShownDialogHasFixedSizeAndNoSizeButtons) {
    platform::InstallDialogFrames(*qApp);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel("A line of text", &dialog);
    layout->addWidget(label);
    dialog.show();
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & kSizeButtons);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.isSizeGripEnabled());

    // The fixed size follows the content.
    const int width = dialog.width();
    label->setText("A much longer line of text than the one the dialog opened with");
    // A layout answers a changed label through a posted event, so the new width can be read only
    // after the queue has run.
    QApplication::processEvents();
    EXPECT_GT(dialog.width(), width);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

TEST(DialogFrame, FileDialogStaysResizable) {
    platform::InstallDialogFrames(*qApp);
    QFileDialog dialog;
    // Keeps the dialog a Qt widget, whose own size limits can be compared.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.show();
    EXPECT_NE(dialog.minimumSize(), dialog.maximumSize());
}

TEST(DialogFrame, AMessageBoxIsWideEnoughForItsTitle) {
    platform::InstallDialogFrames(*qApp);
    const QString title = "Glyphon Designer, a title longer than its message";
    QMessageBox box(QMessageBox::Warning, title, "Done.");
    box.show();
    // The title in bold, as window managers draw it, beside at least an icon and two buttons
    // of the title bar's height.
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The allowance is in font heights, so the bound scales with the title font.
    const int least = metrics.horizontalAdvance(title) + 4 * metrics.height();
    EXPECT_GE(box.width(), least);
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    // Still after the box lays out its new text again.
    box.setText("Done again.");
    QApplication::processEvents();
    EXPECT_GE(box.width(), least);
}

} // namespace
