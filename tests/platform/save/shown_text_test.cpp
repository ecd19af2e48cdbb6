#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

#include "platform/save/shown_text.h"

namespace {

// Each character that would change how the rest of a message reads shows as its code;
// every other character, markup and letters of any script among them, stays as it is.
TEST(ShownText, ShowsControlFormatAndSeparatorCharactersAsTheirCodes) {
    const struct {
        const char* what;
        QString text;
        QString shown;
    } cases[] = {
        {"plain words", "/home/ann/Photos 2024/été.png", "/home/ann/Photos 2024/été.png"},
        {"markup", "<b>x</b>&amp;", "<b>x</b>&amp;"},
        {"line break and tab", "a\nb\tc", "a\\x0ab\\x09c"},
        {"C1 control", QString("a") + QChar(0x85) + "b", "a\\x85b"},
        {"line and paragraph separators", QString("a") + QChar(0x2028) + "b" + QChar(0x2029),
         "a\\u2028b\\u2029"},
        {"direction override and marks",
         QString(QChar(0x202E)) + "cba" + QChar(0x200E) + QChar(0x200F) + QChar(0x061C),
         "\\u202ecba\\u200e\\u200f\\u061c"},
        {"isolates", QString(QChar(0x2066)) + "a" + QChar(0x2068) + QChar(0x2069),
         "\\u2066a\\u2068\\u2069"},
        {"characters not seen", QString("a") + QChar(0x200B) + QChar(0xFEFF) + QChar(0x00AD),
         "a\\u200b\\ufeff\\u00ad"},
        {"format character beyond the first plane", QString::fromUcs4(U"a\U000E0041b"),
         "a\\U000e0041b"},
        {"letter beyond the first plane", QString::fromUcs4(U"a\U0001F600b"),
         QString::fromUcs4(U"a\U0001F600b")},
        {"lone surrogate", QString("a") + QChar(0xD800) + "b", QString("a") + QChar(0xD800) + "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::ShownText(c.text), c.shown);
    }
    EXPECT_EQ(platform::ShownPath("/shared/a\u2028b/doc.bmp"), "/shared/a\\u2028b/doc.bmp");
    EXPECT_EQ(platform::ShownPathText("/shared/\u202ex/doc.bmp"), "/shared/\\u202ex/doc.bmp");
}

// Both texts of a box show as written, the informative one too, which Qt leaves out of the
// box's own format.
TEST(ShownText, APlainBoxShowsBothItsTextsAsWritten) {
    QMessageBox box(QMessageBox::Warning, "Composer", "<b>x</b>");
    box.setInformativeText("<i>y</i>");
    platform::UsePlainText(box);
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    auto* informative = box.findChild<QLabel*>("qt_msgbox_informativelabel");
    ASSERT_NE(informative, nullptr);
    EXPECT_EQ(informative->textFormat(), Qt::PlainText);
}

// A tool tip is taken for markup when it looks like markup: a path's tip shows the path as
// written, with its separators and format characters as their codes.
TEST(ShownText, AToolTipShowsAPathAsWritten) {
    const QString path = QString("/shared/<b>x</b>/a") + QChar(0x202E) + "b.gif";
    QTextDocument tip;
    tip.setHtml(platform::PlainToolTip(path));
    EXPECT_EQ(tip.toPlainText(), "/shared/<b>x</b>/a\\u202eb.gif");
}

} // namespace
