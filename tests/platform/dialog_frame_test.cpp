#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/dialog_frame.h"

namespace {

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
    QApplication::processEvents();
    EXPECT_GT(dialog.width(), width);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

TEST(DialogFrame, FileDialogStaysResizable) {
    platform::InstallDialogFrames(*qApp);
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.show();
    EXPECT_NE(dialog.minimumSize(), dialog.maximumSize());
}

} // namespace
