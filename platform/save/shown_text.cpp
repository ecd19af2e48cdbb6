#include "platform/save/shown_text.h"

#include <QChar>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace platform {

namespace {

/// Whether a message shows `code` as its code: it would break the message's lines, turn its
/// words round, join or hide them.
bool shown_as_code(char32_t code) {
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

/// A control character (all lie below U+00A0) as \x and two hex digits, others as \u and four,
/// or \U and eight beyond the first plane.
QString code_of(char32_t code) {
    if (code < 0xA0) return QStringLiteral("\\x%1").arg(uint(code), 2, 16, QLatin1Char('0'));
    if (code <= 0xFFFF) return QStringLiteral("\\u%1").arg(uint(code), 4, 16, QLatin1Char('0'));
    return QStringLiteral("\\U%1").arg(uint(code), 8, 16, QLatin1Char('0'));
}

} // namespace

QString ShownText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        // A character beyond the first plane is a pair of surrogates; a lone one is left as
        // it is (bytes that are not UTF-8 come as U+FFFD already).
        if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text[at + 1]);
            shown += shown_as_code(code) ? code_of(code) : text.mid(at, 2);
            ++at;
        } else {
            shown += shown_as_code(c.unicode()) ? code_of(c.unicode()) : QString(c);
        }
    }
    return shown;
}

QString ShownPath(const std::filesystem::path& path) {
    return ShownText(QString::fromStdString(path.string()));
}

std::string ShownPathText(const std::filesystem::path& path) {
    return ShownPath(path).toStdString();
}

QString PlainToolTip(const QString& text) {
    return Qt::convertFromPlainText(ShownText(text), Qt::WhiteSpaceNoWrap);
}

void UsePlainText(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    // The box's own format reaches its main text only (Qt 6.4).
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
}

} // namespace platform
