#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "platform/dialogs/about_box.h"
#include "platform/dialogs/dialog_frame.h"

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

// A file dialog opens wide enough for its columns (name, size, kind, date), within its
// screen; a side its caller made larger stays so.
TEST(DialogFrame, AFileDialogOpensWideEnoughForItsColumns) {
    platform::InstallDialogFrames(*qApp);
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.show();
    const QSize room = dialog.screen()->availableGeometry().size();
    EXPECT_EQ(dialog.width(), std::min(platform::kFileDialogWidth, room.width()));
    EXPECT_GE(dialog.height(), std::min(platform::kFileDialogHeight, room.height()));
    // The date column, last, takes the room the others leave.
    auto* list = dialog.findChild<QTreeView*>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->header()->stretchLastSection());

    QFileDialog tall;
    tall.setOption(QFileDialog::DontUseNativeDialog, true);
    tall.resize(300, room.height() - 10);
    tall.show();
    EXPECT_EQ(tall.size(),
              QSize(std::min(platform::kFileDialogWidth, room.width()), room.height() - 10));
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
    const int least = metrics.horizontalAdvance(title) + 4 * metrics.height();
    EXPECT_GE(box.width(), least);
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    // Still after the box lays out its new text again, and for a longer title.
    box.setText("Done again.");
    QApplication::processEvents();
    EXPECT_GE(box.width(), least);
    const QString longer = title + ", and longer still than that";
    box.setWindowTitle(longer);
    QApplication::processEvents();
    EXPECT_GE(box.width(), metrics.horizontalAdvance(longer) + 4 * metrics.height());
}

// A window manager may report a size the box had for a moment (the 100 x 30 pixels every
// new window with a parent starts with), or one it chose while mapping the box before its
// size hints arrived. The box keeps the size of its own layout: it never takes such a size
// as its fixed one, where its text and buttons would be cut off.
TEST(DialogFrame, AMessageBoxKeepsItsLaidOutSizeWhateverSizeTheWindowSystemReports) {
    platform::InstallDialogFrames(*qApp);
    QWidget parent;
    QMessageBox box(QMessageBox::Question, "Glyphon Designer", "Save changes to Untitled?",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &parent);
    box.show();
    QApplication::processEvents();
    const QSize laid_out = box.size();
    ASSERT_GT(laid_out.height(), 60);
    box.windowHandle()->resize(100, 30); // what the window system says the window is
    QApplication::processEvents();
    EXPECT_EQ(box.minimumSize(), laid_out);
    EXPECT_EQ(box.maximumSize(), laid_out);
}

// Every message box shows its text as plain text, those Qt's static functions make too (a
// text that looks like markup is not taken for it); the About box keeps the markup of its own
// that it chose.
TEST(DialogFrame, AMessageBoxShowsItsTextAsPlainText) {
    platform::InstallDialogFrames(*qApp);
    Qt::TextFormat format = Qt::AutoText;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        timer.stop();
        format = box->textFormat();
        box->accept();
    });
    timer.start(10);
    QMessageBox::warning(nullptr, "Glyphon Designer", "Cannot open /shared/<b>x</b>/doc.bmp.");
    EXPECT_EQ(format, Qt::PlainText);

    const auto about = MakeAboutBox(nullptr, "Composes.");
    about->show();
    EXPECT_EQ(about->textFormat(), Qt::RichText);
}

} // namespace
