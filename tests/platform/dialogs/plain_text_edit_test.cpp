#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

#include "platform/dialogs/plain_text_edit.h"

namespace {

void press_paste(QWidget& box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(&box, &press);
}

} // namespace

TEST(PlainTextEdit, PasteTakesTextAndPassesOverDataWithoutFormats) {
    platform::PlainTextEdit box;
    box.setPlainText(QStringLiteral("Logo"));
    box.moveCursor(QTextCursor::End);

    // What an X clipboard that no program owns offers: data with no formats at all.
    QApplication::clipboard()->setMimeData(new QMimeData);
    press_paste(box);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("Logo"));

    QApplication::clipboard()->setText(QStringLiteral(" Shop"));
    press_paste(box);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("Logo Shop"));
}
