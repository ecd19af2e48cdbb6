#pragma once
// The effects of a logo, applied last to the filled and outlined text: blur, motion blur,
// drop shadow, cut-out (an inner shadow), emboss and flame. Each kind holds a few user
// parameters (level 0..5, colour, offset -10..10, direction 0..7 in steps of 45 degrees),
// tells the logo how much transparent margin it needs (`GetExtent`) and computes a new image
// in `Run`; most of the pixel work is done by the toolkit's effect objects.

#include <cstdint>
#include <memory>

#include "composer/document/logo_stage_progress.h"
#include "core/model/geometry.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"
#include "platform/documents/serial_object.h"

class kroEffect;
class kroEffectBlur;
class kroEffectMotionBlur;
class kroEffectWind;
class kroEffectDiffuse;
class kroEffectPmirage;
class vPngProp;

class CComLogoEffect : public platform::CObject {
  public:
    static const platform::CRuntimeClass runtimeClass;

    CComLogoEffect() = default;
    CComLogoEffect(const CComLogoEffect&) = delete;
    CComLogoEffect& operator=(const CComLogoEffect&) = delete;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    /// Takes the other effect's parameters (nothing when it is this one).
    virtual CComLogoEffect& CopyFrom(const CComLogoEffect&) { return *this; }
    /// Same class name and the same parameters.
    virtual bool IsEqual(const CComLogoEffect& other) const;
    virtual int32_t GetLevel() const { return 1; }
    virtual uint32_t GetColor() const { return 0; }
    virtual dPoint GetOffset() const { return dPoint(1, 1); }
    virtual int32_t GetDirection() const { return 0; }
    /// The transparent margin the effect draws in, each side.
    virtual dSize GetExtent() const { return dSize(0, 0); }
    /// Setters of parameters a kind does not have are ignored; values are clamped.
    virtual void SetLevel(int32_t) {}
    virtual void SetColor(uint32_t) {}
    virtual void SetOffset(int32_t, int32_t) {}
    virtual void SetDirection(int32_t) {}
    static int32_t ClampLevel(int32_t level);
    static int32_t ClampDirection(int32_t direction);
    static dPoint ClampOffset(int32_t x, int32_t y);

    /// A new image (owned by the caller) holding `image` with the effect; null on failure
    /// and for the base, which makes no image.
    dDirectImage* Apply(const dDirectImage* image);

    /// The five effect entries of a document page: 1, or -3 (nothing set) when one is
    /// missing; each kind takes the values it uses.
    int ReadProperties(const vPngProp& properties);
    /// Writes the five effect entries for every kind: 1, or -3 when one cannot be added.
    int WriteProperties(vPngProp& properties) const;

  protected:
    /// Computes the result from the source, spending `weight` progress units; false on
    /// failure. The base makes no result.
    virtual bool Run(int32_t weight);
    /// `effect` applied to `image` with the progress tracker as the image's monitor.
    dDirectImage* ApplyMonitored(kroEffect& effect, const dDirectImage* image);
    /// Rows are reported every tenth of the image.
    void ReportRows(int32_t y, int32_t rows) const {
        stage_.ReportRows(y, rows, rows / 10 > 1 ? rows / 10 : 1);
    }

    LogoStageProgress stage_;
    const dDirectImage* source_ = nullptr;
    dDirectImagePtr result_;
};

class CComLogoEffectBlur : public CComLogoEffect {
  public:
    static const platform::CRuntimeClass runtimeClass;
    explicit CComLogoEffectBlur(int32_t level = 1);
    ~CComLogoEffectBlur() override;
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The level (int32); loading makes a blur when there is none.
    void Serialize(platform::CArchive& ar) override;
    CComLogoEffect& CopyFrom(const CComLogoEffect& other) override;
    bool IsEqual(const CComLogoEffect& other) const override;
    int32_t GetLevel() const override;
    void SetLevel(int32_t level) override;
    dSize GetExtent() const override;
    bool HasBlur() const { return blur_ != nullptr; }

  protected:
    virtual int32_t LevelToRadius(int32_t level) const { return level * 8; }
    virtual int32_t RadiusToLevel(int32_t strength) const { return strength / 8; }
    /// How far, in pixels, the blur spreads a pixel: every box pass reaches its radius.
    int32_t BlurReach() const;
    void DeleteInner();
    bool Run(int32_t weight) override;

    std::unique_ptr<kroEffectBlur> blur_;
};

class CComLogoEffectMotionBlur : public CComLogoEffect {
  public:
    static const platform::CRuntimeClass runtimeClass;
    explicit CComLogoEffectMotionBlur(int32_t level = 1, int32_t direction = 0);
    ~CComLogoEffectMotionBlur() override;
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The level and the direction (int32 each).
    void Serialize(platform::CArchive& ar) override;
    CComLogoEffect& CopyFrom(const CComLogoEffect& other) override;
    bool IsEqual(const CComLogoEffect& other) const override;
    int32_t GetLevel() const override;
    int32_t GetDirection() const override;
    void SetLevel(int32_t level) override;
    void SetDirection(int32_t direction) override;
    dSize GetExtent() const override;

  protected:
    bool Run(int32_t weight) override;

  private:
    std::unique_ptr<kroEffectMotionBlur> motion_;
};

class CComLogoEffectShadow : public CComLogoEffectBlur {
  public:
    static const platform::CRuntimeClass runtimeClass;
    CComLogoEffectShadow() : CComLogoEffectShadow(1, 1, 0, 1) {}
    /// Level 0 keeps no blur.
    CComLogoEffectShadow(int32_t offset_x, int32_t offset_y, uint32_t colour, int32_t level);
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The level, the colour and the offset (int32 each); offsets are clamped on loading.
    void Serialize(platform::CArchive& ar) override;
    CComLogoEffect& CopyFrom(const CComLogoEffect& other) override;
    bool IsEqual(const CComLogoEffect& other) const override;
    uint32_t GetColor() const override { return colour_; }
    dPoint GetOffset() const override { return offset_; }
    void SetColor(uint32_t colour) override { colour_ = colour; }
    void SetOffset(int32_t x, int32_t y) override { offset_ = ClampOffset(x, y); }
    dSize GetExtent() const override;

  protected:
    /// The shadow image of the source, blurred when there is a blur.
    virtual bool MakeShadow(int32_t weight);
    bool BlurShadow(int32_t weight);
    bool Run(int32_t weight) override;

    dDirectImagePtr shadow_;

  private:
    uint32_t colour_ = 0;
    dPoint offset_{1, 1};
};

class CComLogoEffectCutout : public CComLogoEffectShadow {
  public:
    static const platform::CRuntimeClass runtimeClass;
    CComLogoEffectCutout() = default;
    CComLogoEffectCutout(int32_t offset_x, int32_t offset_y, uint32_t colour, int32_t level)
        : CComLogoEffectShadow(offset_x, offset_y, colour, level) {}
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    dSize GetExtent() const override { return dSize(0, 0); }

  protected:
    bool MakeShadow(int32_t weight) override;
    bool Run(int32_t weight) override;
};

class CComLogoEffectEmboss : public CComLogoEffectBlur {
  public:
    static const platform::CRuntimeClass runtimeClass;
    explicit CComLogoEffectEmboss(int32_t level = 1, int32_t direction = 1);
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The level and the direction (int32 each); the direction is clamped on loading.
    void Serialize(platform::CArchive& ar) override;
    CComLogoEffect& CopyFrom(const CComLogoEffect& other) override;
    bool IsEqual(const CComLogoEffect& other) const override;
    int32_t GetDirection() const override { return direction_; }
    void SetDirection(int32_t direction) override { direction_ = ClampDirection(direction); }
    dSize GetExtent() const override { return dSize(0, 0); }

  protected:
    int32_t LevelToRadius(int32_t level) const override { return level * 4; }
    int32_t RadiusToLevel(int32_t strength) const override { return strength / 4; }
    bool Run(int32_t weight) override;

  private:
    int32_t direction_ = 1;
};

class CComLogoEffectFlame : public CComLogoEffect {
  public:
    static const platform::CRuntimeClass runtimeClass;
    explicit CComLogoEffectFlame(int32_t level = 1, uint32_t colour = 255);
    ~CComLogoEffectFlame() override;
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// The level and the colour (int32 each); a loaded level is clamped to 0..5.
    void Serialize(platform::CArchive& ar) override;
    CComLogoEffect& CopyFrom(const CComLogoEffect& other) override;
    bool IsEqual(const CComLogoEffect& other) const override;
    int32_t GetLevel() const override { return level_; }
    uint32_t GetColor() const override { return colour_; }
    void SetLevel(int32_t level) override { level_ = ClampLevel(level); }
    void SetColor(uint32_t colour) override { colour_ = colour; }
    dSize GetExtent() const override { return dSize(2 * level_, 3 * level_); }

    /// The tone curve of the flame's colours: only 255 stays fully opaque.
    static uint8_t FlameTone(uint8_t value);

  protected:
    bool Run(int32_t weight) override;

  private:
    std::unique_ptr<kroEffectWind> wind_;
    std::unique_ptr<kroEffectDiffuse> scatter_;
    std::unique_ptr<kroEffectBlur> blur_;
    std::unique_ptr<kroEffectPmirage> mirage_;
    int32_t level_ = 1;
    uint32_t colour_ = 255;
};
