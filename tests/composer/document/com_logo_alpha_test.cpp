/*
 * Tests CComLogoAlpha, which lays out lines of text in a font and renders them as coverage into
 * the alpha of an image. Font, text, pad and margin determine the wanted size, and SetSize works
 * backwards from a size to a font. Rendering needs an image of that size lent through SetImage
 * before Update, which Rendered does for the tests that look at pixels. The results are compared
 * with Qt's own text drawing, with sizes worked out from the pad and line height, and with copies
 * read back from properties and an archive.
 */
#include "composer/document/com_logo_alpha.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "composer/document/document_classes.h"
#include "composer/document/property_values.h"
#include "logo_test_images.h"
#include "platform/documents/archive.h"
#include "toolkit/properties/png_prop.h"

namespace {

/// Bounding box and count of the pixels of alpha above 0.
struct Coverage {
    // The start values are reversed so that the first covered pixel sets all four edges; an image
    // without coverage keeps a count of 0.
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    int64_t pixels = 0;
};

Coverage CoverageOf(const dDirectImage& image) {
    Coverage c;
    for (int32_t y = 0; y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x)
            if (AlphaOf(image, x, y) != 0) {
                c.left = std::min(c.left, x);
                c.top = std::min(c.top, y);
                c.right = std::max(c.right, x);
                c.bottom = std::max(c.bottom, y);
                ++c.pixels;
            }
    return c;
}

/// The mask's coverage rendered into a fresh image of its wanted size.
dDirectImagePtr Rendered(CComLogoAlpha& mask) {
    const dSize size = mask.GetSize();
    CDImg target(size.w, size.h);
    mask.SetImage(target.image());
    EXPECT_EQ(mask.Update(), 1);
    // The mask must let go of the image before it is detached, because the caller owns and frees
    // it from then on.
    mask.SetImage(nullptr);
    return dDirectImagePtr(target.DetachImage());
}

LOGFONT Font(const char* face, int32_t height) {
    LOGFONT font;
    // As in the Windows LOGFONT, a negative height is the character height in pixels, without the
    // internal leading.
    font.lfHeight = height;
    font.lfWeight = 400;
    SetFaceName(font, face);
    return font;
}

TEST(LogoAlpha, NewMaskHasTheDefaultsAndAnInstalledFace) {
    CComLogoAlpha mask;
    LOGFONT font;
    ASSERT_TRUE(mask.GetLogFont(font));
    EXPECT_EQ(font.lfHeight, -60);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_GT(font.lfWidth, 0);
    EXPECT_FALSE(FaceName(font).empty()); // the fallback of the empty face is recorded
    EXPECT_EQ(mask.GetPad().w, 2);
    // With no text the size is just the pad on both sides, 2 + 2 = 4.
    EXPECT_EQ(mask.GetSize().w, 4);
    EXPECT_EQ(mask.GetSize().h, 4);
    EXPECT_EQ(mask.GetText(), "");
}

TEST(LogoAlpha, TheEmptyFaceIsTheProgramsFontSoItsTextKeepsItsNaturalWidth) {
    CComLogoAlpha mask;
    LOGFONT font;
    ASSERT_TRUE(mask.GetLogFont(font));
    const QString own = QFontInfo(QGuiApplication::font()).family();
    EXPECT_EQ(FaceName(font), own.toStdString());
    // That face chosen on the text page keeps its own width: the text is not stretched.
    mask.SetLogFont(Font(own.toUtf8().constData(), font.lfHeight));
    LOGFONT chosen;
    mask.GetLogFont(chosen);
    // A stretch of 100 is Qt's natural width. The recorded width is a whole number, so the stretch
    // worked out from it may be slightly off.
    EXPECT_NEAR(LogFontToQFont(chosen, 0).stretch(), 100, 2);
}

TEST(LogoAlpha, SettersHoldTheirRanges) {
    CComLogoAlpha mask;
    mask.SetFormat(7);
    // Format 7 is out of range and leaves the format at 0, while 2 is accepted.
    EXPECT_EQ(mask.GetFormat(), 0);
    mask.SetFormat(2);
    EXPECT_EQ(mask.GetFormat(), 2);
    mask.SetPad(-3, 4);
    // A negative pad is held at 0 without affecting the other direction.
    EXPECT_EQ(mask.GetPad().w, 0);
    EXPECT_EQ(mask.GetPad().h, 4);
    const dSize size = mask.GetSize();
    // A size of zero is ignored, so the font is not refitted to nothing.
    mask.SetSize(0, 0);
    EXPECT_EQ(mask.GetSize().w, size.w);
}

TEST(LogoAlpha, LinesSplitAtEachLineEnd) {
    using Lines = std::vector<std::string>;
    // Only the pair \r\n ends a line: a lone \n stays inside its line, a final line end adds no
    // empty line, and empty text has no lines.
    EXPECT_EQ(CComLogoAlpha::SplitLines(""), Lines{});
    EXPECT_EQ(CComLogoAlpha::SplitLines("a\r\n"), Lines{"a"});
    EXPECT_EQ(CComLogoAlpha::SplitLines("a\r\n\r\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(CComLogoAlpha::SplitLines("a\nb"), Lines{"a\nb"});
    CComLogoAlpha mask;
    mask.SetText("one\r\ntwo");
    // Reading the text back puts a line end after each line, the last one included, even if it was
    // set without one.
    EXPECT_EQ(mask.GetText(), "one\r\ntwo\r\n");
}

TEST(LogoAlpha, FitSearchBracketsTheZeroOfTheError) {
    auto step17 = [](int32_t v) { return v <= 17 ? -1 : 1; };
    // The error is negative while the value is too small. It changes sign between 17 and 18, and
    // the search returns the lower side.
    EXPECT_EQ(CComLogoAlpha::FitSearch(step17, 2, 100, 1, 400), 17);
    auto below = [](int32_t) { return -1; };
    // The last two arguments bound the result. With no change of sign the search runs past the 2
    // to 100 pair and stops at the bound, here 400 and below at 2.
    EXPECT_EQ(CComLogoAlpha::FitSearch(below, 2, 100, 1, 400), 400);
    auto above = [](int32_t) { return 1; };
    EXPECT_EQ(CComLogoAlpha::FitSearch(above, 20, 100, 2, 400), 2);
}

TEST(LogoAlpha, TextBlockGrowsWithLinesAndAnEmptyLineIsAnL) {
    CComLogoAlpha mask;
    mask.SetLogFont(Font("DejaVu Sans", -40));
    mask.SetText("Ab");
    const dSize one = mask.GetSize();
    mask.SetText("Ab\r\nAb");
    const dSize two = mask.GetSize();
    EXPECT_EQ(two.w, one.w);
    // Taking off the pad of 2 above and 2 below leaves the height of one line.
    const int32_t line = one.h - 4;
    EXPECT_EQ(two.h, 2 * line + 4);
    mask.SetText("Ab\r\n\r\nAb\r\n");
    // The blank middle line counts as a full line, and the final line end adds none.
    EXPECT_EQ(mask.GetSize().h, 3 * line + 4);
    mask.SetMargin(0, 50); // half the font height between lines
    // Three lines have two gaps, each 50 percent of the font height of 40, which is 20.
    EXPECT_EQ(mask.GetSize().h, 3 * line + 2 * 20 + 4);
}

TEST(LogoAlpha, RenderedTextMatchesQtsOwnDrawing) {
    CComLogoAlpha mask;
    mask.SetLogFont(Font("DejaVu Sans", -48));
    mask.SetText("Hello");
    const dDirectImagePtr image = Rendered(mask);
    ASSERT_NE(image, nullptr);
    const Coverage got = CoverageOf(*image);

    // The same text drawn by Qt directly, at the pad, without anti-aliasing.
    LOGFONT font;
    // The font is taken back from the mask so that Qt draws with the face and width the mask
    // settled on.
    mask.GetLogFont(font);
    QImage golden(image->width(), image->height(), QImage::Format_Grayscale8);
    golden.fill(0);
    {
        // The inner block ends the painter, and with it the drawing, before the pixels are read.
        QPainter painter(&golden);
        painter.setFont(LogFontToQFont(font, 0));
        painter.setPen(Qt::white);
        painter.drawText(QRect(2, 2, image->width() - 4, image->height() - 4),
                         Qt::AlignLeft | Qt::AlignTop, "Hello");
    }
    Coverage want;
    for (int y = 0; y < golden.height(); ++y)
        for (int x = 0; x < golden.width(); ++x)
            if (golden.pixelColor(x, y).value() >= 128) {
                want.left = std::min(want.left, x);
                want.top = std::min(want.top, y);
                want.right = std::max(want.right, x);
                want.bottom = std::max(want.bottom, y);
                ++want.pixels;
            }
    ASSERT_GT(want.pixels, 0);
    EXPECT_NEAR(got.left, want.left, 1);
    EXPECT_NEAR(got.top, want.top, 1);
    EXPECT_NEAR(got.right, want.right, 1);
    EXPECT_NEAR(got.bottom, want.bottom, 1);
    EXPECT_NEAR(double(got.pixels), double(want.pixels), 0.05 * double(want.pixels));
    // The pad stays clear and the colour bytes are not written.
    EXPECT_GE(got.left, 2);
    // The last column is width - 1, so a clear pad of 2 puts the last covered one at width - 3.
    EXPECT_LE(got.right, image->width() - 3);
    EXPECT_EQ(mask.IsChanged(), false);
}

TEST(LogoAlpha, SmoothTextTakesTenLevels) {
    CComLogoAlpha mask;
    mask.SetLogFont(Font("DejaVu Sans", -30));
    mask.SetSmooth(true);
    mask.SetText("Wave");
    const dDirectImagePtr image = Rendered(mask);
    bool partial = false;
    for (int32_t y = 0; y < image->height(); ++y)
        for (int32_t x = 0; x < image->width(); ++x) {
            const uint32_t a = AlphaOf(*image, x, y);
            bool level = false;
            for (uint32_t k = 0; k <= 9; ++k)
                level = level || a == k * 255 / 9;
            EXPECT_TRUE(level) << a;
            partial = partial || (a != 0 && a != 255);
        }
    // Without this check a hard-edged mask would pass too, since 0 and 255 are both among the
    // levels.
    EXPECT_TRUE(partial);
}

TEST(LogoAlpha, RightAlignedLinesEndTogetherInsideThePad) {
    for (const bool italic : {false, true}) {
        CComLogoAlpha mask;
        LOGFONT font = Font("DejaVu Sans", -40);
        font.lfItalic = italic;
        mask.SetLogFont(font);
        mask.SetFormat(2);
        mask.SetText("I\r\nIIII");
        const dDirectImagePtr image = Rendered(mask);
        // The right edge of each line: the last covered column of its rows.
        const int32_t half = image->height() / 2;
        int32_t right[2] = {-1, -1};
        for (int32_t y = 0; y < image->height(); ++y)
            for (int32_t x = 0; x < image->width(); ++x)
                if (AlphaOf(*image, x, y) != 0) right[y >= half] = std::max(right[y >= half], x);
        EXPECT_NEAR(right[0], right[1], 2) << italic;
        EXPECT_LE(right[1], image->width() - 3) << italic; // the slant stays inside the pad
    }
}

TEST(LogoAlpha, FaceThatIsNotInstalledFallsBackAndIsRecorded) {
    CComLogoAlpha mask;
    mask.SetLogFont(Font("No Such Face Anywhere", -30));
    LOGFONT font;
    mask.GetLogFont(font);
    const std::string face = FaceName(font);
    EXPECT_NE(face, "No Such Face Anywhere");
    EXPECT_FALSE(face.empty());
    // A font built from the recorded face resolves to that same face, so the recorded name is one
    // that Qt can supply.
    EXPECT_EQ(QFontInfo(LogFontToQFont(font, 0)).family().toStdString(), face);
}

TEST(LogoAlpha, MinimumSizeIsTheTextAtOnePoint) {
    CComLogoAlpha mask;
    mask.SetLogFont(Font("DejaVu Sans", -60));
    mask.SetText("Size");
    const dSize min = mask.GetMinSize();
    // More than 4 means the text adds width to the pad even at its smallest.
    EXPECT_GT(min.w, 4);
    EXPECT_LT(min.w, mask.GetSize().w / 4);
    EXPECT_LT(min.h, mask.GetSize().h / 4);
}

TEST(LogoAlpha, SetSizeRefitsTheFont) {
    CComLogoAlpha mask;
    mask.SetLogFont(Font("DejaVu Sans", -40));
    mask.SetText("Fit");
    const dSize before = mask.GetSize();
    mask.SetSize(before.w * 2, before.h * 2);
    LOGFONT font;
    mask.GetLogFont(font);
    // Doubling the size should double the height of 40. The pad does not grow with the font and
    // the fit is made in whole steps, so 10 percent either way is allowed.
    EXPECT_NEAR(double(font.lfHeight), -80.0, 8.0);
    const dSize block = mask.GetTextBlockSize(mask.GetText());
    // A fifth of the old width is a tenth of the wanted one.
    EXPECT_NEAR(block.w, before.w * 2, before.w / 5);
    EXPECT_NEAR(block.h, before.h * 2, before.h / 5);
}

TEST(LogoAlpha, DocumentEntriesAndArchive) {
    CComLogoAlpha mask;
    LOGFONT font = Font("DejaVu Sans", -36);
    font.lfWeight = 700;
    font.lfUnderline = 1;
    mask.SetLogFont(font);
    mask.SetSmooth(true);
    mask.SetFormat(1);
    mask.SetMargin(10, -20);
    mask.SetText("Two\r\nlines");

    vPngProp properties;
    ASSERT_EQ(mask.WriteProperties(properties), 1);
    // The stored text has the final line end, and reading it back adds no second one, so the texts
    // still match after the round trip.
    EXPECT_EQ(ReadPropertyString(properties, "logo text"), "Two\r\nlines\r\n");
    CComLogoAlpha read;
    ASSERT_EQ(read.ReadProperties(properties), 1);
    LOGFONT a, b;
    mask.GetLogFont(a);
    read.GetLogFont(b);
    EXPECT_TRUE(LogFontEquals(a, b));
    EXPECT_EQ(a.lfWidth, b.lfWidth);
    EXPECT_EQ(read.GetText(), mask.GetText());
    EXPECT_TRUE(read.GetSmooth());
    EXPECT_EQ(read.GetFormat(), 1);
    EXPECT_EQ(read.GetMargin().y, -20);

    platform::CArchive out;
    out.WriteObject(&mask);
    platform::CArchive in(out.GetBuffer(), DocumentClasses());
    auto back = in.ReadObjectOf<CComLogoAlpha>();
    ASSERT_NE(back, nullptr);
    back->GetLogFont(b);
    EXPECT_TRUE(LogFontEquals(a, b));
    EXPECT_EQ(back->GetText(), mask.GetText());
    EXPECT_EQ(back->GetMargin().x, 10);

    // A page without one key changes nothing.
    vPngProp partial;
    for (const char* key : {"logo fs auto", "logo smooth", "logo pad x", "logo pad y"})
        WritePropertyInt32(partial, key, 1);
    CComLogoAlpha untouched;
    untouched.SetText("keep");
    // These four keys do not make a full page, as the text is among those absent. Reading answers
    // -3 and the text set before stays.
    EXPECT_EQ(untouched.ReadProperties(partial), -3);
    EXPECT_EQ(untouched.GetText(), "keep\r\n");
}

} // namespace
