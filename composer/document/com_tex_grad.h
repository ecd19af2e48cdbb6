#pragma once
// The two-colour gradient textures. Each position gets a ratio t from the kind's geometry
// (`GetRatio`) over the texture's wanted size, and the colour `Mix (colour 1, colour 2, t)`:
// t = 1 is colour 1, t = 0 colour 2. Ratios are not clamped; the mixed bytes are.
//
// Kinds: linear (by angle), hue spectrum (linear, the hue running once around the colour
// circle from colour 1), radial (colour 1 at the centre), concentric waves (level waves from
// the centre to the corners), conical (around the centre, colour 1 to the left) and
// rectangular rings (colour 1 at the centre, colour 2 along the border).

#include "composer/document/com_texture.h"

class CComTexGrad : public CComTexture {
  public:
    static const platform::CRuntimeClass runtimeClass;

    /// Red to white.
    CComTexGrad() = default;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The 64 x 64 tile's pixels (rendered again when storing), the texture part, then
    /// colour 1, colour 2, angle and level (int32 each, loaded through the setters).
    void Serialize(platform::CArchive& ar) override;

    CComTexture& CopyFrom(const CComTexture& other) override;
    bool IsEqual(const CComTexture& other) const override;
    uint32_t GetColor1() const override { return color1_; }
    uint32_t GetColor2() const override { return color2_; }
    void SetColor1(uint32_t colour) override;
    void SetColor2(uint32_t colour) override;
    uint32_t& GetPixel(uint32_t& out, int32_t x, int32_t y) const override;

    /// Each of red, green and blue of 0x00RRGGBB colours as t c1 + (1 - t) c2, truncated
    /// and held to 0..255; alpha 0.
    virtual uint32_t& Mix(uint32_t& out, uint32_t c1, uint32_t c2, double t) const;
    /// The ratio at (x, y); the plain gradient is colour 1 everywhere.
    virtual double GetRatio(int32_t, int32_t) const { return 1.0; }

  protected:
    CComTexGrad(uint32_t color1, uint32_t color2) : color1_(color1), color2_(color2) {}

  private:
    uint32_t color1_ = 0x000000FFu;
    uint32_t color2_ = 0x00FFFFFFu;
};

class CComTexGradLinear : public CComTexGrad {
  public:
    static const platform::CRuntimeClass runtimeClass;

    CComTexGradLinear() = default;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    CComTexture& CopyFrom(const CComTexture& other) override;
    bool IsEqual(const CComTexture& other) const override;
    int32_t GetAngle() const override { return angle_; }
    /// Degrees, stored as given. 0 runs from colour 1 at the left to colour 2 at the right,
    /// 90 from the top to the bottom.
    void SetAngle(int32_t angle) override;
    double GetRatio(int32_t x, int32_t y) const override;

  protected:
    CComTexGradLinear(uint32_t color1, uint32_t color2) : CComTexGrad(color1, color2) {}

  private:
    int32_t angle_ = 0;
};

class CComTexSpectrumLinear : public CComTexGradLinear {
  public:
    static const platform::CRuntimeClass runtimeClass;

    /// Colour 1 red, colour 2 black.
    CComTexSpectrumLinear() : CComTexGradLinear(0x000000FFu, 0) {}

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// Also keeps colour 1 as hue, lightness and saturation (the hue undefined for greys).
    void SetColor1(uint32_t colour) override;
    /// Colour 1's lightness and saturation at the hue turned back by t (colours unused).
    uint32_t& Mix(uint32_t& out, uint32_t c1, uint32_t c2, double t) const override;

  private:
    double hue_ = 0.0;
    double lightness_ = 0.5;
    double saturation_ = 1.0;
};

class CComTexGradRadiate : public CComTexGrad {
  public:
    static const platform::CRuntimeClass runtimeClass;
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    double GetRatio(int32_t x, int32_t y) const override;
};

class CComTexGradWave : public CComTexGrad {
  public:
    static const platform::CRuntimeClass runtimeClass;

    CComTexGradWave() = default;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    CComTexture& CopyFrom(const CComTexture& other) override;
    bool IsEqual(const CComTexture& other) const override;
    int32_t GetLevel() const override { return level_; }
    /// The number of waves, held to 1..10; a level is a shape, not a change to re-render.
    void SetLevel(int32_t level) override { level_ = ClampLevel(level); }
    double GetRatio(int32_t x, int32_t y) const override;

    static int32_t ClampLevel(int32_t level) { return level <= 0 ? 1 : level > 10 ? 10 : level; }

  private:
    int32_t level_ = ClampLevel(5);
};

class CComTexGradCircle : public CComTexGrad {
  public:
    static const platform::CRuntimeClass runtimeClass;
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    double GetRatio(int32_t x, int32_t y) const override;
};

class CComTexGradSquare : public CComTexGrad {
  public:
    static const platform::CRuntimeClass runtimeClass;
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    double GetRatio(int32_t x, int32_t y) const override;
};
