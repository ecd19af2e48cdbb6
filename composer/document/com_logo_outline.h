#pragma once
// The outlines of a logo's text, applied to the filled text (alpha = coverage) before the
// effect: a normal outline (a coloured band around the letters, the letters kept), a hollow
// one (only the band), an enclosing one (the letters, a transparent gap, a band of the fill)
// and an inverted one (the fill everywhere but inside the letters). Each kind tells the logo
// how much transparent margin it needs around the text (`GetExtent`).

#include <cstdint>

#include "composer/document/logo_stage_progress.h"
#include "core/model/geometry.h"
#include "core/model/image.h"
#include "platform/documents/serial_object.h"

class CComAlpha;
class CDImg;
class vPngProp;

class CComLogoOutline : public platform::CObject {
  public:
    static const platform::CRuntimeClass runtimeClass;

    /// The thickness as given, without clamping.
    explicit CComLogoOutline(int32_t thickness = 1) : thickness_(thickness) {}
    CComLogoOutline(const CComLogoOutline&) = delete;
    CComLogoOutline& operator=(const CComLogoOutline&) = delete;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The thickness (int32); a loaded one is clamped to 1..5.
    void Serialize(platform::CArchive& ar) override;

    /// Takes the other outline's parameters (nothing when it is this one).
    virtual CComLogoOutline& CopyFrom(const CComLogoOutline& other);
    /// Same class name and the same parameters.
    virtual bool IsEqual(const CComLogoOutline& other) const;
    int32_t GetThickness() const { return thickness_; }
    virtual uint32_t GetColor() const { return 0; }
    virtual uint8_t GetAlpha() const { return 255; }
    /// The transparent margin the outline draws in, each side.
    virtual dSize GetExtent() const { return dSize(0, 0); }
    void SetThickness(int32_t thickness) { thickness_ = ClampThickness(thickness); }
    virtual void SetColor(uint32_t) {}
    virtual void SetAlpha(uint8_t) {}
    /// 1..5.
    static int32_t ClampThickness(int32_t thickness);

    /// Writes the output's alpha (and for some kinds its colour) from the mask image of the
    /// same size; the base draws the ring. False when an image cannot be had.
    virtual bool Render(const CComAlpha& mask, CComAlpha& output, int32_t weight);

    /// A new image (owned by the caller) holding `image` with the outline; null on failure.
    dDirectImage* Apply(const dDirectImage* image);

    /// The three outline entries of a document page: 1, or -3 (nothing set) when one is
    /// missing. An alpha outside 0..255 gives 255.
    int ReadProperties(const vPngProp& properties);
    /// Writes the three outline entries for every kind: 1, or -3 when one cannot be added.
    int WriteProperties(vPngProp& properties) const;

  protected:
    /// Band of width `thickness` around the letters, opaque, plus the complement of the
    /// coverage inside them.
    bool RenderRing(const CComAlpha& mask, CComAlpha& output, int32_t thickness, int32_t weight);
    /// Rows are reported every 10.
    void ReportRows(int32_t y, int32_t rows) const { stage_.ReportRows(y, rows, 10); }

    LogoStageProgress stage_;

  private:
    int32_t thickness_;
};

class CComLogoOutlineInvert : public CComLogoOutline {
  public:
    static const platform::CRuntimeClass runtimeClass;
    CComLogoOutlineInvert() = default;
    explicit CComLogoOutlineInvert(int32_t thickness) : CComLogoOutline(thickness) {}
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    bool Render(const CComAlpha& mask, CComAlpha& output, int32_t weight) override;
};

class CComLogoOutlineEnclose : public CComLogoOutline {
  public:
    static const platform::CRuntimeClass runtimeClass;
    CComLogoOutlineEnclose() : CComLogoOutline(2) {}
    explicit CComLogoOutlineEnclose(int32_t thickness) : CComLogoOutline(thickness) {}
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    dSize GetExtent() const override { return dSize(GetThickness() + 2, GetThickness()); }
    bool Render(const CComAlpha& mask, CComAlpha& output, int32_t weight) override;
};

class CComLogoOutlineHollow : public CComLogoOutline {
  public:
    static const platform::CRuntimeClass runtimeClass;
    CComLogoOutlineHollow() = default;
    CComLogoOutlineHollow(int32_t thickness, uint32_t colour)
        : CComLogoOutline(thickness), colour_(colour) {}
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The thickness, then the colour (int32).
    void Serialize(platform::CArchive& ar) override;
    CComLogoOutline& CopyFrom(const CComLogoOutline& other) override;
    bool IsEqual(const CComLogoOutline& other) const override;
    uint32_t GetColor() const override { return colour_; }
    dSize GetExtent() const override { return dSize(GetThickness(), GetThickness()); }
    void SetColor(uint32_t colour) override { colour_ = colour; }
    bool Render(const CComAlpha& mask, CComAlpha& output, int32_t weight) override;

  private:
    uint32_t colour_ = 0;
};

class CComLogoOutlineNormal : public CComLogoOutlineHollow {
  public:
    static const platform::CRuntimeClass runtimeClass;
    CComLogoOutlineNormal() = default;
    CComLogoOutlineNormal(int32_t thickness, uint32_t colour, uint8_t alpha)
        : CComLogoOutlineHollow(thickness, colour), alpha_(alpha) {}
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The hollow outline's fields, then the alpha (one byte).
    void Serialize(platform::CArchive& ar) override;
    CComLogoOutline& CopyFrom(const CComLogoOutline& other) override;
    bool IsEqual(const CComLogoOutline& other) const override;
    uint8_t GetAlpha() const override { return alpha_; }
    void SetAlpha(uint8_t alpha) override { alpha_ = alpha; }
    bool Render(const CComAlpha& mask, CComAlpha& output, int32_t weight) override;

  private:
    uint8_t alpha_ = 255;
};
