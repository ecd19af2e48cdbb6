#pragma once
// The outline of a logo's line of text, read from private copies of the faces Qt lays it
// out in. Qt shares one face per font file among every text the program draws, and a glyph
// drawn elsewhere at a fractional position leaves that offset on the shared face, where the
// next outline read from it picks it up: the same logo came out a few pixels different
// depending on what the program had drawn before. A private copy of a face is read by the
// logo's text alone, so the logo's image is a function of its font and text.

#include <cstdint>
#include <optional>

#include <QPainterPath>

class QFont;
class QString;

/// The filled outline of `text` in `font` (letter spacing, kerning and stretch as Qt lays
/// them out, underline and strike-out as bands `width` long), with its top-left at the
/// origin; nothing when a face cannot be copied or Qt would embolden or slant it itself.
std::optional<QPainterPath> PrivateOutline(const QFont& font, const QString& text, int32_t width);
