#pragma once
// The text of a logo as an alpha mask: the lines, the font, the spacing, the alignment and
// the transparent pad around the text. It measures the text block, fits the font into a
// given box and renders the text as coverage into the alpha bytes of the image it holds
// (`Update`), anti-aliased by 3 x 3 oversampling when smooth. With automatic font size off
// the text decides the wanted size; on, the wanted size stays and the font is fitted to it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "composer/document/com_logo_dc.h"
#include "composer/document/com_progress.h"
#include "composer/document/image_holders.h"
#include "composer/document/logo_font.h"

class vPngProp;

class CComLogoAlpha : public CComAlpha {
  public:
    static const platform::CRuntimeClass runtimeClass;

    /// The font of the "Logo" settings, pad (2, 2), no text, wanted size (4, 4).
    CComLogoAlpha();
    /// The other mask's settings, font and text; the font limits are measured again.
    CComLogoAlpha(const CComLogoAlpha& other);
    CComLogoAlpha& operator=(const CComLogoAlpha&) = delete;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The alpha word, the seven settings (int32), the 60-byte font and the text. The wanted
    /// size is not stored: the owner sets it after loading.
    void Serialize(platform::CArchive& ar) override;

    /// Renders the text's coverage into the alpha bytes of the held image at the wanted
    /// size: 1, or 0 (the image as it was) when the text cannot be drawn.
    int Update() override;
    /// Refits the font from the old wanted size to the new one (when there is text), then
    /// takes the size; (0, 0) and the current size change nothing.
    void SetSize(int32_t width, int32_t height) override;
    /// Takes the size as it is, the font kept: for a mask loaded with the font that was
    /// fitted to that size.
    void SetSizeKeepingFont(int32_t width, int32_t height);
    /// The transparent margin around the text.
    virtual dSize GetPad() const { return dSize(pad_x_, pad_y_); }

    bool GetFontSizeAuto() const { return auto_size_ != 0; }
    bool GetSmooth() const { return smooth_ != 0; }
    dPoint GetMargin() const { return dPoint(margin_x_, margin_y_); }
    int32_t GetFormat() const { return format_; }
    /// Every line followed by "\r\n".
    std::string GetText() const;
    /// Copies the font description; true (the mask always has one).
    bool GetLogFont(LOGFONT& font) const;
    bool IsChanged() const { return changed_ != 0; }

    void SetFontSizeAuto(bool on);
    void SetSmooth(bool on);
    /// A format outside 0..2 is stored as 0.
    void SetFormat(int32_t format);
    /// Negative values are stored as 0; the wanted size grows or shrinks with the pad (the
    /// font is refitted instead with automatic font size).
    void SetPad(int32_t x, int32_t y);
    void SetMargin(int32_t x, int32_t y);
    /// Lines split at "\r\n"; a trailing line end adds no line.
    void SetText(const std::string& text);
    /// Takes height, width-independent style and face from `font` (see the source for how
    /// each mode treats height and width); escapement, orientation, precisions, quality and
    /// pitch are ignored. A face that is not installed is replaced by its fallback.
    void SetLogFont(const LOGFONT& font);

    /// The size of the text block of `text` with the current font and the pad; the pads alone
    /// when the text cannot be measured.
    dSize GetTextBlockSize(const std::string& text) const;
    /// The block of the text at the one-point font with the current spacing; (-1, -1) when
    /// the text cannot be measured.
    dSize GetMinSize() const;
    /// The height one line may have when the block is to be `block_height` high.
    int32_t LineHeight(int32_t block_height) const;

    /// The logo document entries: 1, or -3 as soon as one cannot be added.
    int WriteProperties(vPngProp& properties) const;
    /// Reads every logo document entry: 1, or -3 (nothing changed) when one is missing.
    int ReadProperties(const vPngProp& properties);

    /// The lines of `text`: split at each "\r\n", no empty last line after a final pair.
    static std::vector<std::string> SplitLines(const std::string& text);
    /// A bracketing search of the value whose error (growing with the value) is 0.
    static int32_t FitSearch(const std::function<int32_t(int32_t)>& error, int32_t low,
                             int32_t high, int32_t minimum, int32_t maximum);

    int32_t MinHeight() const { return min_height_; }
    int32_t MaxHeight() const { return max_height_; }

  private:
    void ReadFontLimits();
    void LoadDefaultFont();
    int32_t CharacterExtra() const;
    int32_t Leading() const;
    int32_t AverageCharWidth(const LOGFONT& font) const;
    /// Block size of `text` with that font and spacing; the pads alone without a font.
    dSize BlockSize(const LOGFONT& font, int32_t extra, int32_t leading, dSize pad,
                    const std::string& text) const;
    void FitFont(int32_t old_w, int32_t old_h, int32_t new_w, int32_t new_h);
    void FitFontToBox(int32_t w, int32_t h);
    void FitFontKeepingBox(int32_t w, int32_t h);
    int32_t FitWidth(int32_t target, int32_t high);
    int32_t RaiseToMinHeight(int32_t height) const;
    /// The wanted size becomes the block of the current text.
    void SetSizeToText();
    dSize DrawTextBitmap();
    int RenderAlpha(int32_t bw, int32_t bh, int32_t weight);

    int32_t changed_ = 1;
    int32_t auto_size_ = 0;
    int32_t smooth_ = 0;
    int32_t margin_x_ = 0;
    int32_t margin_y_ = 0;
    int32_t format_ = 0;
    int32_t pad_x_ = 2;
    int32_t pad_y_ = 2;
    LOGFONT font_;
    std::vector<std::string> lines_;
    int32_t min_height_ = 1;
    int32_t max_height_ = 400;
    int32_t min_width_ = 2;
    int32_t max_width_ = 400;
    CComProgress* progress_ = nullptr;
    /// The last text bitmap, one byte (0 or 1) a pixel.
    std::vector<uint8_t> bits_;
    int32_t bits_width_ = 0;
};

/// a x b / c rounded half away from zero, within int32; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
