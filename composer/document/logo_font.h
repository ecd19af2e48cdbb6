#pragma once
// The font description of a logo's text: the 60-byte LOGFONT record that documents and the
// object archive store, and its mapping to a Qt font. A face that is not installed falls
// back to the family fontconfig chooses for it; `ResolveFaceName` writes that family into
// the record so that a document saved afterwards draws the same wherever it is opened.

#include <cstdint>
#include <string>

class QFont;

struct LOGFONT {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};
static_assert(sizeof(LOGFONT) == 60, "documents and archives store the record as 60 bytes");

/// The most characters of a face name; the record keeps a terminator after them.
inline constexpr int kMaxFaceNameLength = 31;

/// Equal when height, weight, italic, underline, strike-out and character set are equal and
/// the face names are equal strings; the other fields are not compared.
bool LogFontEquals(const LOGFONT& a, const LOGFONT& b);
/// Stores at most 31 characters of `name`, always terminated.
void SetFaceName(LOGFONT& font, const std::string& name);
/// The face name up to its terminator (never past the record).
std::string FaceName(const LOGFONT& font);

/// The Qt font of the record with the character extra as letter spacing: a negative height
/// is the character height in pixels, a positive one the cell height; a width other than 0
/// stretches the average character to it. Rendering is not anti-aliased: the mask makes its
/// own coverage by oversampling.
QFont LogFontToQFont(const LOGFONT& font, int32_t character_extra);
/// Replaces a face name that is not installed (an empty one included) by the family that
/// fontconfig matches for it. False, with nothing changed, when no font can be had at all
/// (no application object).
bool ResolveFaceName(LOGFONT& font);
/// Text of the document (UTF-8 when it is valid UTF-8, else one byte a character) as Qt
/// text.
class QString;
QString LogoTextToQString(const std::string& text);
