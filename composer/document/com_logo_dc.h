#pragma once
// The font surface of a logo's text: every measurement and drawing of the text goes through
// one of these, which carries its own copy of the font description and the character extra
// (spacing added after every character). Without a font surface (no application object
// that can load fonts) `Create` fails and the measurements answer nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "composer/document/logo_font.h"
#include "core/model/dib_types.h"
#include "core/model/geometry.h"

class QFont;
class QFontMetrics;
class QImage;

/// The text metrics the fitting of a logo's font reads.
struct LogoTextMetrics {
    int32_t height = 0;
    int32_t external_leading = 0;
    int32_t average_char_width = 0;
};

/// Alignment of a drawn line inside its rectangle: 0 left, 1 centre, 2 right.
enum LogoTextFormat : int32_t { kLogoAlignLeft = 0, kLogoAlignCentre = 1, kLogoAlignRight = 2 };

class CComLogoDC {
  public:
    CComLogoDC(const LOGFONT& font, int32_t character_extra);
    CComLogoDC(const CComLogoDC&) = delete;
    CComLogoDC& operator=(const CComLogoDC&) = delete;
    ~CComLogoDC();

    /// Makes the font; 0 when no font surface can be had.
    int Create();
    /// Frees the font.
    void Release();
    bool IsCreated() const { return metrics_ != nullptr; }

    /// Width (the character extra after every character included) and height of one line;
    /// (0, 0) without a font.
    dSize TextExtent(const std::string& line) const;
    LogoTextMetrics TextMetrics() const;
    /// Draws the line white into the 8-bit image inside the rectangle (left, top, right,
    /// bottom), aligned by `format`, on one line, unclipped.
    void DrawText(QImage& target, const RECT& rect, const std::string& line, int32_t format) const;

  private:
    LOGFONT font_desc_;
    int32_t character_extra_;
    std::unique_ptr<QFont> font_;
    std::unique_ptr<QFontMetrics> metrics_;
};
