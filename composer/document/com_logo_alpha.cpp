/*
 * Turns lines of text into coverage in the alpha bytes of an image, and keeps the font and the
 * wanted size in step. The setters for text, style, pad and spacing either resize the box to the
 * text or fit the font to the box, depending on auto_size_. The fitting searches measure trial
 * fonts through BlockSize. Update draws the text into bits_ and then has RenderAlpha count those
 * bits into alpha values. Settings, font and text can be saved as document entries or in an
 * archive, and loading puts the text in last because SetText measures with everything else.
 */
#include "composer/document/com_logo_alpha.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "composer/document/property_values.h"
#include "platform/documents/archive.h"
#include "platform/settings/settings_store.h"

using platform::CArchive;
using platform::CreateSerialObject;
using platform::CRuntimeClass;

const CRuntimeClass CComLogoAlpha::runtimeClass{
    "CComLogoAlpha", 0, &CreateSerialObject<CComLogoAlpha>, &CComAlpha::runtimeClass};

namespace {

constexpr const char* kLogoSection = "Logo";
// SplitLines steps over a line end by a fixed 2 characters, so the two must change together.
constexpr const char* kLineEnd = "\r\n";
/// The largest text bitmap drawn, in pixels: a text that needs more is not drawn.
constexpr int64_t kMaxBitmapPixels = int64_t(1) << 27;
/// The largest pad a document or archive may ask for.
constexpr int32_t kMaxPad = 1000;

// 96 dots per inch on both axes applies when there is no GUI application or no screen.
struct ScreenResolution {
    int32_t x = 96;
    int32_t y = 96;
};

ScreenResolution screen_resolution() {
    ScreenResolution dpi;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // A resolution of 0 would bring the font limits down to 0, hence the floor of 1.
            dpi.x = std::max(1, int32_t(std::lround(screen->logicalDotsPerInchX())));
            dpi.y = std::max(1, int32_t(std::lround(screen->logicalDotsPerInchY())));
        }
    return dpi;
}

// The order matches the values arrays in WriteProperties and ReadProperties: 0 to 6 are the
// settings, 7 to 11 the font integers and 12 to 19 the font bytes. Moving a key without the arrays
// would load it into the wrong field.
constexpr const char* kIntKeys[] = {
    "logo fs auto",      "logo smooth",        "logo pad x",      "logo pad y",
    "logo margin x",     "logo margin y",      "logo format",     "font height",
    "font width",        "font weight",        "font escapement", "font orientation",
    "font italic",       "font underline",     "font strikeout",  "font charset",
    "font outprecision", "font clipprecision", "font quality",    "font pitchandfamily"};
constexpr const char* kTextKey = "logo text";
/// The eight byte fields and the face name, which follow the five integers of the record.
constexpr size_t kFontByteFields = sizeof(LOGFONT) - 5 * sizeof(int32_t);
// Relies on the five int32_t fields standing first in LOGFONT. With the 60-byte font this leaves
// 60 - 20 = 40 bytes, which Serialize moves as one block.
uint8_t* font_bytes(LOGFONT& font) {
    return reinterpret_cast<uint8_t*>(&font) + 5 * sizeof(int32_t);
}
constexpr const char* kFaceKey = "font facename";

/// Weight, italic, underline, strike-out, character set and face of `from`.
void TakeStyle(LOGFONT& font, const LOGFONT& from) {
    font.lfWeight = from.lfWeight;
    font.lfItalic = from.lfItalic;
    font.lfUnderline = from.lfUnderline;
    font.lfStrikeOut = from.lfStrikeOut;
    font.lfCharSet = from.lfCharSet;
    SetFaceName(font, FaceName(from));
}

} // namespace

// The product is taken in 64 bits, so it cannot overflow. Half the divisor is added to the
// magnitude and the sign put back afterwards, so both signs round alike: MulDiv(1, 96, 72) is (96
// + 36) / 72 = 1, and MulDiv(-5, 1, 2) is -((5 + 1) / 2) = -3.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    const int64_t product = int64_t(a) * b;
    const int64_t half = std::llabs(c) / 2;
    int64_t q = (product >= 0) == (c > 0) ? (std::llabs(product) + half) / std::llabs(c)
                                          : -((std::llabs(product) + half) / std::llabs(c));
    return int32_t(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

CComLogoAlpha::CComLogoAlpha() {
    // The limits come first because LoadDefaultFont caps the height with max_height_.
    ReadFontLimits();
    LoadDefaultFont();
    SetAlpha(0);
    SetSize(2 * pad_x_, 2 * pad_y_);
}

CComLogoAlpha::CComLogoAlpha(const CComLogoAlpha& other)
    : CComAlpha(other), auto_size_(other.auto_size_), smooth_(other.smooth_),
      margin_x_(other.margin_x_), margin_y_(other.margin_y_), format_(other.format_),
      pad_x_(other.pad_x_), pad_y_(other.pad_y_), font_(other.font_) {
    ReadFontLimits();
    SetText(other.GetText());
    // SetText returns early for an empty text, so the box of a mask without lines is set here to
    // the pads alone.
    if (lines_.empty()) SetSize(2 * pad_x_, 2 * pad_y_);
}

// Converts 1 and 300 points to pixels at 72 points an inch. At 96 dpi the height runs from 1 to
// 400 and the width from 2 to 400.
void CComLogoAlpha::ReadFontLimits() {
    const ScreenResolution dpi = screen_resolution();
    min_height_ = MulDiv(1, dpi.y, 72);
    max_height_ = MulDiv(300, dpi.y, 72);
    min_width_ = 2;
    max_width_ = MulDiv(300, dpi.x, 72);
}

void CComLogoAlpha::LoadDefaultFont() {
    font_ = LOGFONT{};
    const int32_t height =
        int32_t(ReadAppRegistryDword(kLogoSection, "lfHeight", uint32_t(-60), false));
    // Heights are negative here, so the larger value is the smaller font: at 96 dpi -500 becomes
    // -400, while the default -60 stays.
    font_.lfHeight = std::max(height, -max_height_);
    font_.lfWeight = int32_t(ReadAppRegistryDword(kLogoSection, "lfWeight", 400, false));
    font_.lfItalic = uint8_t(ReadAppRegistryDword(kLogoSection, "lfItalic", 0, false));
    font_.lfUnderline = uint8_t(ReadAppRegistryDword(kLogoSection, "lfUnderline", 0, false));
    font_.lfStrikeOut = uint8_t(ReadAppRegistryDword(kLogoSection, "lfStrikeOut", 0, false));
    font_.lfOutPrecision = 3;
    font_.lfClipPrecision = 2;
    font_.lfQuality = 1;
    SetFaceName(font_, ReadAppRegistryString(kLogoSection, "lfFaceName", "", false));
    ResolveFaceName(font_);
    // The face has to be resolved first, since the width is measured with it. lfWidth is still 0
    // at this point, so CharacterExtra adds no spacing to the measurement.
    font_.lfWidth = AverageCharWidth(font_);
}

// margin_x_ is a percentage of the character width: width 20 and margin 10 give 2 extra pixels.
int32_t CComLogoAlpha::CharacterExtra() const {
    return MulDiv(font_.lfWidth, margin_x_, 100);
}
// margin_y_ is a percentage of the font height without its sign. Height -60 and margin -10 give
// -6, which pulls the lines together.
int32_t CComLogoAlpha::Leading() const {
    return MulDiv(std::abs(font_.lfHeight), margin_y_, 100);
}

int32_t CComLogoAlpha::AverageCharWidth(const LOGFONT& font) const {
    CComLogoDC dc(font, CharacterExtra());
    dc.Create();
    return dc.TextMetrics().average_char_width;
}

std::string CComLogoAlpha::GetText() const {
    std::string text;
    // The last line gets a line end too, so SplitLines gives back the same lines, empty ones at
    // the end included.
    for (const std::string& line : lines_)
        text += line + kLineEnd;
    return text;
}

bool CComLogoAlpha::GetLogFont(LOGFONT& font) const {
    font = font_;
    return true;
}

std::vector<std::string> CComLogoAlpha::SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(kLineEnd, start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

dSize CComLogoAlpha::BlockSize(const LOGFONT& font, int32_t extra, int32_t leading, dSize pad,
                               const std::string& text) const {
    CComLogoDC dc(font, extra);
    if (!dc.Create()) return dSize(2 * pad.w, 2 * pad.h);
    // Italic letters lean out beyond their measured extent, so the width of an "l" is added as
    // room for the slant.
    const int32_t overhang = font.lfItalic ? dc.TextExtent("l").w : 0;
    int64_t top = 0, bottom = 0, right = 0, y = 0;
    bool any = false;
    for (const std::string& line : SplitLines(text)) {
        // An empty line is measured as "l" so that it still takes up the height of a line.
        const dSize extent = dc.TextExtent(line.empty() ? std::string("l") : line);
        const int64_t width = int64_t(extent.w) + overhang;
        // Leading can be negative and move y back up, so the block is the span of all lines rather
        // than the end of the last one.
        top = any ? std::min(top, y) : y;
        bottom = any ? std::max(bottom, y + extent.h) : y + extent.h;
        right = any ? std::max(right, width) : width;
        any = true;
        y += extent.h + leading;
    }
    const int64_t w = right + 2 * int64_t(pad.w), h = bottom - top + 2 * int64_t(pad.h);
    return dSize(int32_t(std::clamp<int64_t>(w, 0, INT32_MAX)),
                 int32_t(std::clamp<int64_t>(h, 0, INT32_MAX)));
}

dSize CComLogoAlpha::GetTextBlockSize(const std::string& text) const {
    return BlockSize(font_, CharacterExtra(), Leading(), GetPad(), text);
}

void CComLogoAlpha::SetSizeToText() {
    const dSize block = GetTextBlockSize(GetText());
    // Calls the base class directly, because SetSize of this class would refit the very font that
    // has just decided the size.
    CSizedDImg::SetSize(block.w, block.h);
}

dSize CComLogoAlpha::GetMinSize() const {
    LOGFONT small = font_;
    small.lfHeight = -min_height_;
    small.lfWidth = min_width_;
    // The probe tells a font that cannot be created from a real result; BlockSize alone would
    // answer with the pads, which look like a valid size.
    CComLogoDC probe(small, 0);
    if (!probe.Create()) return dSize(-1, -1);
    return BlockSize(small, CharacterExtra(), Leading(), GetPad(), GetText());
}

// Reverses the height sum of BlockSize: 39 high with pad 2, two lines and leading -5 gives (39 - 4
// + 5) / 2 = 20. A box no larger than its pads can give 0 or less, so the fitting methods raise
// the result to at least 1.
int32_t CComLogoAlpha::LineHeight(int32_t block_height) const {
    const int64_t n = int64_t(lines_.size());
    if (n == 0) return 0;
    return int32_t((int64_t(block_height) - 2 * pad_y_ - (n - 1) * Leading()) / n);
}

// Only switches the mode; font and size stay as they are until a later setter fits one to the
// other.
void CComLogoAlpha::SetFontSizeAuto(bool on) {
    if (GetFontSizeAuto() == on) return;
    auto_size_ = on;
    changed_ = 1;
}

void CComLogoAlpha::SetSmooth(bool on) {
    if (GetSmooth() == on) return;
    smooth_ = on;
    changed_ = 1;
}

void CComLogoAlpha::SetFormat(int32_t format) {
    if (format < 0 || format > 2) format = 0;
    if (format == format_) return;
    format_ = format;
    changed_ = 1;
}

void CComLogoAlpha::SetPad(int32_t x, int32_t y) {
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x == pad_x_ && y == pad_y_) return;
    const dSize size = CSizedDImg::GetSize();
    const int32_t old_x = pad_x_, old_y = pad_y_;
    // Stored before any fitting, because GetPad and LineHeight read these members. Without
    // automatic font size a pad going from 2 to 5 widens the box by 2 x 3 = 6.
    pad_x_ = x;
    pad_y_ = y;
    changed_ = 1;
    if (auto_size_)
        FitFont(size.w, size.h, size.w, size.h);
    else
        SetSize(size.w + 2 * (x - old_x), size.h + 2 * (y - old_y));
}

void CComLogoAlpha::SetMargin(int32_t x, int32_t y) {
    if (x == margin_x_ && y == margin_y_) return;
    margin_x_ = x;
    margin_y_ = y;
    changed_ = 1;
    const dSize size = CSizedDImg::GetSize();
    // With automatic font size the box stays and the font is refitted to the new spacing;
    // otherwise the font stays and the box follows the text.
    if (auto_size_)
        FitFont(size.w, size.h, size.w, size.h);
    else
        SetSizeToText();
}

void CComLogoAlpha::SetText(const std::string& text) {
    // GetText ends every line with a line end, so a non-empty text passed without the last one
    // never compares equal and is laid out again.
    if (text == GetText()) return;
    // The new lines must be in place before fitting, since LineHeight divides by their number.
    lines_ = SplitLines(text);
    changed_ = 1;
    // An empty text leaves both font and size as they were.
    if (lines_.empty()) return;
    const dSize size = CSizedDImg::GetSize();
    if (auto_size_ && (size.w > 0 || size.h > 0))
        FitFontToBox(size.w, size.h);
    else
        SetSizeToText();
}

void CComLogoAlpha::SetLogFont(const LOGFONT& font) {
    LOGFONT wanted = font;
    ResolveFaceName(wanted);
    if (auto_size_) {
        // The box governs in this mode, so the requested height is dropped and only the style is
        // taken.
        TakeStyle(font_, wanted);
        changed_ = 1;
        const dSize size = CSizedDImg::GetSize();
        if ((size.w != 0 || size.h != 0) && !lines_.empty()) FitFontKeepingBox(size.w, size.h);
        return;
    }
    // The scaling below needs a real width to start from.
    if (font_.lfWidth == 0) font_.lfWidth = AverageCharWidth(font_);
    // Scales the width by the same factor as the height, so it must run before lfHeight is
    // overwritten: a font -60 high and 20 wide, asked for -30, becomes 10 wide. The width in the
    // argument is ignored.
    if (font_.lfHeight != 0)
        font_.lfWidth =
            std::min(MulDiv(wanted.lfHeight, font_.lfWidth, font_.lfHeight), max_width_);
    font_.lfHeight = wanted.lfHeight;
    if (std::abs(font_.lfHeight) < min_height_) font_.lfHeight = -min_height_;
    TakeStyle(font_, wanted);
    changed_ = 1;
    if (!lines_.empty()) SetSizeToText();
}

void CComLogoAlpha::SetSize(int32_t width, int32_t height) {
    const dSize old = CSizedDImg::GetSize();
    if ((width == 0 && height == 0) || (width == old.w && height == old.h)) return;
    if (!lines_.empty()) FitFont(old.w, old.h, width, height);
    CSizedDImg::SetSize(width, height);
    changed_ = 1;
}

void CComLogoAlpha::SetSizeKeepingFont(int32_t width, int32_t height) {
    const dSize old = CSizedDImg::GetSize();
    if (width == old.w && height == old.h) return;
    CSizedDImg::SetSize(width, height);
    changed_ = 1;
}

// Keeps the sign of the height; 0 becomes -min_height_.
int32_t CComLogoAlpha::RaiseToMinHeight(int32_t height) const {
    if (std::abs(height) >= min_height_) return height;
    return height > 0 ? min_height_ : -min_height_;
}

// Each trial width brings its own character extra, just as CharacterExtra will compute it once the
// width is stored. The trial fonts take their height from font_, so the height has to be fitted
// first.
int32_t CComLogoAlpha::FitWidth(int32_t target, int32_t high) {
    const std::string text = GetText();
    auto width_error = [&](int32_t v) {
        LOGFONT probe = font_;
        probe.lfWidth = v;
        return BlockSize(probe, MulDiv(v, margin_x_, 100),
                         MulDiv(std::abs(font_.lfHeight), margin_y_, 100), GetPad(), text)
                   .w -
               target;
    };
    return FitSearch(width_error, min_width_, high, min_width_, max_width_);
}

// Fits the height at the current width, then the width at the new height. The ratio of the line
// heights supplies the first upper bound: lines going from 20 to 40 pixels turn -60 into -120, so
// the search starts with 120 as its high end. It works on positive heights, and the result is
// stored negative.
void CComLogoAlpha::FitFont(int32_t old_w, int32_t old_h, int32_t new_w, int32_t new_h) {
    const int32_t a = std::max(LineHeight(old_h), 1);
    const int32_t c = std::max(LineHeight(new_h), 1);
    const int32_t estimate = MulDiv(c, font_.lfHeight, a);
    const std::string text = GetText();
    auto height_error = [&](int32_t v) {
        LOGFONT probe = font_;
        probe.lfHeight = -v;
        return BlockSize(probe, MulDiv(font_.lfWidth, margin_x_, 100), MulDiv(v, margin_y_, 100),
                         GetPad(), text)
                   .h -
               new_h;
    };
    const int32_t h = FitSearch(height_error, min_height_, -estimate, min_height_, max_height_);
    font_.lfHeight = RaiseToMinHeight(-h);
    // An old width of 0 gives no ratio to scale by, so the search then starts from the current
    // width.
    font_.lfWidth =
        FitWidth(new_w, old_w != 0 ? MulDiv(new_w, font_.lfWidth, old_w) : font_.lfWidth);
}

// Scales the height by one ratio without a search and searches only the width. If the font's own
// line is 64 high and the box leaves 32 a line, x is 0.5 and -60 becomes -30.
void CComLogoAlpha::FitFontToBox(int32_t w, int32_t h) {
    CComLogoDC dc(font_, CharacterExtra());
    dc.Create();
    const LogoTextMetrics metrics = dc.TextMetrics();
    const int32_t line = std::max(metrics.height + metrics.external_leading, 1);
    const int32_t f = std::max(LineHeight(h), 1);
    const double x = double(f) / line;
    font_.lfHeight = RaiseToMinHeight(int32_t(x * font_.lfHeight));
    font_.lfWidth = FitWidth(w, int32_t(x * font_.lfWidth));
}

void CComLogoAlpha::FitFontKeepingBox(int32_t w, int32_t h) {
    // The style has already changed, so the present line height is worked back from a fresh
    // measurement of the block.
    const int32_t a = std::max(LineHeight(GetTextBlockSize(GetText()).h), 1);
    const int32_t f = std::max(LineHeight(h), 1);
    const int32_t g = RaiseToMinHeight(MulDiv(f, font_.lfHeight, a));
    font_.lfHeight = g;
    // g can be negative, hence the absolute value; the product is only the upper bound the search
    // starts with.
    font_.lfWidth = FitWidth(w, std::abs(MulDiv(font_.lfWidth, g, a)));
}

// Moves or halves the range until it closes on the zero of the error. For an error of v - 10 from
// 2 to 5, both ends are negative, so the range becomes 5 to 10; the error at 10 is 0, so 10 is
// returned.
int32_t CComLogoAlpha::FitSearch(const std::function<int32_t(int32_t)>& error, int32_t low,
                                 int32_t high, int32_t minimum, int32_t maximum) {
    // A gap of at least 3 makes the loop run even when the estimate lies at or below low.
    high = std::max(high, low + 3);
    while (high - low > 1) {
        const int32_t mid = (low + high) / 2;
        const int32_t e1 = error(low), e2 = error(high), e3 = error(mid);
        if (e1 < 0 && e2 > 0) {
            if (e3 > 0)
                high = mid;
            else if (e3 < 0)
                low = mid;
            else
                low = high = mid;
        } else if (e1 < 0 && e2 < 0) {
            // Both ends are too small, so the range moves up. Once high is at maximum the two ends
            // meet and maximum is returned.
            low = high;
            high = std::min(2 * high, maximum);
        } else if (e1 > 0 && e2 > 0) {
            // Both ends are too large, so the range moves down, and it closes on minimum if even
            // that is too large.
            high = low;
            low = std::max(low / 2, minimum);
        } else if (e1 == 0) {
            high = low;
        } else if (e2 == 0) {
            low = high;
        } else {
            // Reached when the error is positive at low and negative at high, which halving cannot
            // narrow.
            break;
        }
    }
    // When halving ends on neighbours, the division rounds down to low, whose error is still
    // negative: 10 and 11 give 10, so the text stays inside the box.
    return (low + high) / 2;
}

int CComLogoAlpha::Update() {
    CComProgress progress;
    progress.Reset(100);
    progress.step_weight = 20;
    // Points to a local object, so it is valid only during this call and is cleared before the
    // return. RenderAlpha uses it without a check.
    progress_ = &progress;
    const dSize bitmap = DrawTextBitmap();
    int result = 0;
    if (bitmap.w != -1) {
        progress.EndStep();
        result = RenderAlpha(bitmap.w, bitmap.h, 80);
        // Cleared only on success, so a mask that could not be drawn still counts as changed.
        if (result) changed_ = 0;
    }
    EndProgress();
    progress_ = nullptr;
    return result;
}

dSize CComLogoAlpha::DrawTextBitmap() {
    const int32_t d = smooth_ ? 3 : 1;
    LOGFONT font = font_;
    font.lfHeight *= d;
    font.lfWidth *= d;
    // Pads and spacing are worked out at normal size and then multiplied, so they keep their
    // proportion to the enlarged font.
    const int32_t pad_x = pad_x_ * d, pad_y = pad_y_ * d;
    const int32_t extra = CharacterExtra() * d, leading = Leading() * d;
    CComLogoDC dc(font, extra);
    if (!dc.Create()) return dSize(-1, -1);
    const dSize block = BlockSize(font, extra, leading, dSize(pad_x, pad_y), GetText());
    const int32_t w = block.w, h = block.h;
    // w and h can each reach INT32_MAX, so the product needs 64 bits. Smooth text uses nine bitmap
    // pixels for each image pixel and so meets the limit at about 14.9 million image pixels.
    if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxBitmapPixels) return dSize(-1, -1);
    QImage canvas(w, h, QImage::Format_Grayscale8);
    if (canvas.isNull()) return dSize(-1, -1);
    canvas.fill(0);
    const int32_t overhang = font.lfItalic ? dc.TextExtent("l").w : 0;
    // BlockSize has widened the block by the overhang. Centred text moves left by half of it and
    // right-aligned text by all of it, which leaves the slant its room on the right.
    const int32_t offset = format_ == kLogoAlignCentre  ? overhang / 2
                           : format_ == kLogoAlignRight ? overhang
                                                        : 0;
    // Loading stores format_ unchecked, so a value outside 0..2 is drawn as 0 here.
    const int32_t format = format_ >= 0 && format_ <= 2 ? format_ : 0;
    int64_t y = 0;
    for (const std::string& line : lines_) {
        const int32_t height = dc.TextExtent(line.empty() ? std::string("l") : line).h;
        const RECT rect{pad_x - offset, int32_t(pad_y + y), w - pad_x - offset,
                        int32_t(pad_y + y + height)};
        dc.DrawText(canvas, rect, line, format);
        y += height + leading;
    }
    // QImage pads its rows to a multiple of 4 bytes, so they are copied one at a time into bits_,
    // whose rows are exactly w long.
    bits_.assign(size_t(w) * size_t(h), 0);
    bits_width_ = w;
    for (int32_t row = 0; row < h; ++row) {
        const uchar* src = canvas.constScanLine(row);
        uint8_t* dst = bits_.data() + size_t(row) * size_t(w);
        // Grey values are cut to 0 or 1 at 128; soft edges come from counting these samples in
        // RenderAlpha.
        for (int32_t x = 0; x < w; ++x)
            dst[x] = src[x] >= 128 ? 1 : 0;
    }
    return dSize(w, h);
}

int CComLogoAlpha::RenderAlpha(int32_t bw, int32_t bh, int32_t weight) {
    // A weight of 80 gives c = 8, which is 8 for the base class and 72 for the rows.
    const int32_t c = std::max(weight / 10, 1);
    const int32_t d = smooth_ ? 3 : 1;
    progress_->step_weight = c;
    // Has to run first, because the coverage is written over its result. Pixels outside the loops
    // below, such as the left and top pads, keep what it leaves there.
    if (!CComAlpha::Update()) {
        progress_->EndStep();
        return 0;
    }
    progress_->EndStep();
    progress_->step_weight = 9 * c;
    const dSize wanted = CSizedDImg::GetSize();
    const dDirectImage& image = *this->image();
    // The smallest of wanted size, bitmap and image keeps both reads and writes in bounds.
    // Incomplete groups of samples are dropped: 100 smooth bitmap rows serve 33 image rows.
    const int32_t rows = std::min({wanted.h, bh / d, image.height()});
    const int32_t columns = std::min({wanted.w, bw / d, image.width()});
    const int32_t levels = d * d;
    for (int32_t y = pad_y_; y < rows; ++y) {
        uint32_t* out = image.pixels(y);
        for (int32_t x = pad_x_; x < columns; ++x) {
            // Counts the set samples behind one image pixel. With smoothing, 5 of 9 give 5 * 255 /
            // 9 = 141; without it the alpha is 0 or 255. Only the top byte of the pixel is
            // replaced, so its colour stays.
            int32_t count = 0;
            for (int32_t j = 0; j < d; ++j) {
                const uint8_t* bits = bits_.data() + size_t(d * y + j) * size_t(bits_width_);
                for (int32_t i = 0; i < d; ++i)
                    count += bits[d * x + i];
            }
            out[x] = (out[x] & 0x00FFFFFFu) | (uint32_t(count * 255 / levels) << 24);
        }
        if (y % 20 == 0 && rows > 0) progress_->Report(int32_t(int64_t(9 * c) * y / rows));
    }
    progress_->EndStep();
    return 1;
}

int CComLogoAlpha::WriteProperties(vPngProp& properties) const {
    // Follows the order of kIntKeys, with the pads before the margins, unlike the archive order in
    // Serialize.
    const int32_t values[] = {auto_size_ ? 1 : 0,
                              smooth_ ? 1 : 0,
                              pad_x_,
                              pad_y_,
                              margin_x_,
                              margin_y_,
                              format_,
                              font_.lfHeight,
                              font_.lfWidth,
                              font_.lfWeight,
                              font_.lfEscapement,
                              font_.lfOrientation,
                              font_.lfItalic,
                              font_.lfUnderline,
                              font_.lfStrikeOut,
                              font_.lfCharSet,
                              font_.lfOutPrecision,
                              font_.lfClipPrecision,
                              font_.lfQuality,
                              font_.lfPitchAndFamily};
    for (int i = 0; i < 7; ++i)
        if (!WritePropertyInt32(properties, kIntKeys[i], values[i])) return -3;
    if (!WritePropertyString(properties, kTextKey, GetText())) return -3;
    for (int i = 7; i < 20; ++i)
        if (!WritePropertyInt32(properties, kIntKeys[i], values[i])) return -3;
    if (!WritePropertyString(properties, kFaceKey, FaceName(font_))) return -3;
    return 1;
}

int CComLogoAlpha::ReadProperties(const vPngProp& properties) {
    // Every entry is gathered in locals before a member is assigned, which is what leaves the mask
    // untouched when one is missing.
    int32_t values[20];
    for (int i = 0; i < 20; ++i) {
        const auto value = ReadPropertyInt32(properties, kIntKeys[i]);
        if (!value) return -3;
        values[i] = *value;
    }
    const auto text = ReadPropertyString(properties, kTextKey);
    const auto face = ReadPropertyString(properties, kFaceKey);
    if (!text || !face) return -3;
    // Only 1 turns a flag on here, whereas Serialize accepts any value other than 0.
    auto_size_ = values[0] == 1;
    smooth_ = values[1] == 1;
    // Pads, margins and the font size are held to what the program itself can set, so a
    // document cannot make the text block ask for unbounded memory.
    pad_x_ = std::clamp(values[2], 0, kMaxPad);
    pad_y_ = std::clamp(values[3], 0, kMaxPad);
    margin_x_ = std::clamp(values[4], -100, 100);
    margin_y_ = std::clamp(values[5], -100, 100);
    format_ = values[6];
    font_.lfHeight = std::clamp(values[7], -max_height_, max_height_);
    font_.lfWidth = std::clamp(values[8], 0, max_width_);
    font_.lfWeight = values[9];
    font_.lfEscapement = values[10];
    font_.lfOrientation = values[11];
    uint8_t* bytes[] = {&font_.lfItalic,  &font_.lfUnderline,     &font_.lfStrikeOut,
                        &font_.lfCharSet, &font_.lfOutPrecision,  &font_.lfClipPrecision,
                        &font_.lfQuality, &font_.lfPitchAndFamily};
    // The cast keeps the low 8 bits, so 256 loads as 0.
    for (int i = 0; i < 8; ++i)
        *bytes[i] = uint8_t(values[12 + i]);
    SetFaceName(font_, *face);
    ResolveFaceName(font_);
    // With automatic font size this can refit the font just loaded to the current box; otherwise
    // the box becomes the block of the text.
    SetText(*text);
    // SetText leaves changed_ alone when the text is the same, although the settings around it may
    // be new.
    changed_ = 1;
    return 1;
}

void CComLogoAlpha::Serialize(CArchive& ar) {
    CComAlpha::Serialize(ar);
    if (ar.IsStoring()) {
        // This order is the archive layout, and the loading half below must mirror it field by
        // field.
        ar << auto_size_ << smooth_ << margin_x_ << margin_y_ << format_ << pad_x_ << pad_y_;
        ar << font_.lfHeight << font_.lfWidth << font_.lfEscapement << font_.lfOrientation
           << font_.lfWeight;
        ar.Write(font_bytes(font_), kFontByteFields);
        ar.WriteString(GetText());
        return;
    }
    ar >> auto_size_ >> smooth_ >> margin_x_ >> margin_y_ >> format_ >> pad_x_ >> pad_y_;
    ar >> font_.lfHeight >> font_.lfWidth >> font_.lfEscapement >> font_.lfOrientation >>
        font_.lfWeight;
    ar.Read(font_bytes(font_), kFontByteFields);
    // The face name arrives as raw bytes that may lack an end, so one is forced before
    // ResolveFaceName uses it.
    font_.lfFaceName[kMaxFaceNameLength] = '\0';
    auto_size_ = auto_size_ != 0;
    smooth_ = smooth_ != 0;
    pad_x_ = std::clamp(pad_x_, 0, kMaxPad);
    pad_y_ = std::clamp(pad_y_, 0, kMaxPad);
    margin_x_ = std::clamp(margin_x_, -100, 100);
    margin_y_ = std::clamp(margin_y_, -100, 100);
    // The limits depend on the screen, so a large font saved at a higher resolution can come back
    // smaller: at 96 dpi -500 loads as -400.
    font_.lfHeight = std::clamp(font_.lfHeight, -max_height_, max_height_);
    font_.lfWidth = std::clamp(font_.lfWidth, 0, max_width_);
    ResolveFaceName(font_);
    const std::string text = ar.ReadString();
    SetText(text);
    changed_ = 1;
}
