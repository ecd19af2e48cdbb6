#pragma once
// A text logo on the canvas: text of one or more lines filled with a texture, optionally
// surrounded by an outline and finished by an effect. Its source image is never loaded; it
// is rendered from the four parts it owns (text mask, texture, outline, effect) whenever a
// change has left it dirty and pixels are needed. The text mask carries a transparent pad
// around the text wide enough for the outline and the effect to draw in.

#include <cstdint>
#include <memory>
#include <string>

#include "composer/document/com_dib.h"
#include "composer/document/logo_font.h"

class CComLogoAlpha;
class CComLogoEffect;
class CComLogoOutline;

class CComLogo : public CComDib {
  public:
    static const platform::CRuntimeClass runtimeClass;

    /// No text, the default font, a red fill, no outline, no effect, pad (5, 2).
    CComLogo();
    ~CComLogo() override;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// Mask, texture, outline (or null), effect (or null), the quad's eight coordinates and
    /// the alpha; no pixels. Loading renders the logo again at its quad.
    void Serialize(platform::CArchive& ar) override;

    CComTexture* GetTexture() const override { return texture_.get(); }
    /// Takes a copy of `texture`: 1 (also for null, which changes nothing), 0 when it is
    /// equal to the current one.
    int SetTexture(const CComTexture* texture) override;
    /// The page image, placement and alpha, then text, font, outline and effect: 1, or -1
    /// when a kind key is empty, -3 when a key is missing, -6 for an unknown kind; the text,
    /// texture, outline and effect are kept on failure.
    int ReadProperties(vImageHandle& handle, const vPngProp& properties) override;
    /// The rendered image, placement and alpha, then the text, font, outline and effect
    /// entries: 1, or -3 when one cannot be added, -7 for an outline or effect of an unknown
    /// class.
    int WriteProperties(vImageHandle& handle, vPngProp& properties) const override;
    /// Renders first when the logo is dirty.
    void CompositeOnto(CComDib& target, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                       int32_t sy) const override;
    /// A rendered copy; null when it cannot be made.
    CComDib* Clone() const override;
    /// The other object's images, quad and alpha, and the parts of another logo.
    CComDib& Copy(const CComDib& other) override;
    /// Places the logo: a quad of another size refits the text to it (never smaller than the
    /// text at the smallest font), the logo renders and its display image is rebuilt. False,
    /// with nothing changed, when the text cannot be measured; false also when no display
    /// image can be had.
    bool SetQuad(const CComQuad& quad) override;
    /// The source image follows the text and the display image the quad.
    int PlacementImages() const override { return 2; }

    bool GetFontSizeAuto() const;
    bool GetSmooth() const;
    dPoint GetMargin() const;
    int32_t GetFormat() const;
    /// Every line followed by "\r\n".
    std::string GetText() const;
    bool GetLogFont(LOGFONT& font) const;
    const CComLogoOutline* GetOutline() const { return outline_.get(); }
    const CComLogoEffect* GetEffect() const { return effect_.get(); }
    const CComLogoAlpha& GetMask() const { return *mask_; }
    bool IsDirty() const { return dirty_ != 0; }

    void SetFontSizeAuto(bool on);
    void SetSmooth(bool on);
    /// Each margin is held to -100..100.
    void SetMargin(int32_t x, int32_t y);
    void SetFormat(int32_t format);
    void SetText(const std::string& text);
    void SetLogFont(const LOGFONT& font);
    void SetPad(int32_t x, int32_t y);
    /// Copies of the arguments replace the current parts; null removes them.
    void SetOutline(const CComLogoOutline* outline);
    void SetEffect(const CComLogoEffect* effect);

    /// Renders the source image from the parts when dirty: 1 when it rendered; 0 when
    /// nothing was dirty or a stage failed (the last good stage stays the source image).
    int Render();

  private:
    CComLogo(const CComLogo& other);
    /// Text and texture fill and nothing else: a new image, null on failure.
    static dDirectImage* RenderFill(CComLogoAlpha& mask, CComTexture& texture);
    /// The fill, the outline and the effect in turn: 1, or 0 when a stage failed.
    int RenderStages();
    /// Keeps the quad in step with the mask's size while the text decides it.
    void RefitQuad(int32_t old_w, int32_t old_h);
    void UpdatePads();
    /// Copies of both parts (null removes one) replace the current ones, and the pad is set
    /// once for the pair: a pad set for one new part beside the other old one would refit
    /// the text to a box the logo never has, and the font would not come back from it.
    void ReplaceParts(const CComLogoOutline* outline, const CComLogoEffect* effect);
    /// Runs a mask setter and keeps the quad with the mask's new size.
    template <class Setter> void ChangeMask(Setter setter);
    /// Rebuilds the missing display image: a copy of the source when the quad is its own
    /// rectangle, else the warp.
    void RebuildDisplay();
    void ReplaceSource(dDirectImage* image);
    /// The size the mask takes for `quad`: its edge lengths, never below the text at the
    /// smallest font; (-1, -1) when the text cannot be measured.
    dSize MaskSizeFor(const CComQuad& quad) const;
    /// A mask just loaded holds the font fitted to the stored quad: it takes the quad's size
    /// without fitting again, so that loading and storing again changes nothing.
    void KeepLoadedFont(const CComQuad& quad);

    int32_t dirty_ = 1;
    bool rendering_ = false;
    std::unique_ptr<CComLogoAlpha> mask_;
    std::unique_ptr<CComTexture> texture_;
    std::unique_ptr<CComLogoOutline> outline_;
    std::unique_ptr<CComLogoEffect> effect_;
};
