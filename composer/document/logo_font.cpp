#include "composer/document/logo_font.h"

#include <algorithm>
#include <cstring>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>
#include <QStringDecoder>

namespace {

int32_t pixel_height(const LOGFONT& font) {
    if (font.lfHeight < 0) return -font.lfHeight;
    if (font.lfHeight == 0) return 16;
    // A positive height is the cell (ascent plus descent): scale the character height so
    // that the cell comes out at that size.
    QFont probe(QString::fromStdString(FaceName(font)));
    probe.setPixelSize(font.lfHeight);
    const int cell = QFontMetrics(probe).height();
    return cell > 0 ? std::max(1, int32_t(int64_t(font.lfHeight) * font.lfHeight / cell))
                    : font.lfHeight;
}

} // namespace

bool LogFontEquals(const LOGFONT& a, const LOGFONT& b) {
    return a.lfHeight == b.lfHeight && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut &&
           a.lfCharSet == b.lfCharSet && FaceName(a) == FaceName(b);
}

void SetFaceName(LOGFONT& font, const std::string& name) {
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::memcpy(font.lfFaceName, name.data(), std::min<size_t>(name.size(), kMaxFaceNameLength));
}

std::string FaceName(const LOGFONT& font) {
    return std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
}

QFont LogFontToQFont(const LOGFONT& font, int32_t character_extra) {
    QFont qfont(QString::fromStdString(FaceName(font)));
    qfont.setPixelSize(std::max(1, pixel_height(font)));
    qfont.setWeight(QFont::Weight(font.lfWeight <= 0 ? 400 : std::clamp(font.lfWeight, 1, 1000)));
    qfont.setItalic(font.lfItalic != 0);
    qfont.setUnderline(font.lfUnderline != 0);
    qfont.setStrikeOut(font.lfStrikeOut != 0);
    qfont.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferOutline));
    qfont.setHintingPreference(QFont::PreferNoHinting);
    if (font.lfWidth > 0) {
        const int natural = QFontMetrics(qfont).averageCharWidth();
        if (natural > 0)
            qfont.setStretch(std::clamp(int(int64_t(font.lfWidth) * 100 / natural), 1, 4000));
    }
    if (character_extra != 0) qfont.setLetterSpacing(QFont::AbsoluteSpacing, character_extra);
    return qfont;
}

bool ResolveFaceName(LOGFONT& font) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QString name = QString::fromStdString(FaceName(font));
    if (!name.isEmpty() && QFontDatabase::hasFamily(name)) return true;
    // An empty face is the program's own font, as a system's default face is; asked by an
    // empty name the font matcher may answer with any face (a mathematical one here), whose
    // character width a logo would then keep under the face it is given later.
    const QFont probe = name.isEmpty() ? QGuiApplication::font() : QFont(name);
    const QString family = QFontInfo(probe).family();
    if (family.isEmpty()) return false;
    SetFaceName(font, family.toStdString());
    return true;
}

QString LogoTextToQString(const std::string& text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (!utf8.hasError()) return decoded;
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
