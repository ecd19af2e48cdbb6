#pragma once
// What the position pickers tell the dialog that hosts them. A picker reports every change
// to the nearest enclosing widget that implements its notification and to nothing else, so
// a dialog chooses what it hears by the interface it implements.

#include <QWidget>

#include <cstdint>

/// A centre with a radius, in half picture widths (x to the right, y upward).
class CenterPickerHost {
  public:
    virtual void SetCenter(float x, float y, float radius) = 0;

  protected:
    ~CenterPickerHost() = default;
};

/// A centre and a second point, in half picture widths.
class TwoPointPickerHost {
  public:
    virtual void SetCenterAndPosition(float x, float y, float x2, float y2) = 0;

  protected:
    ~TwoPointPickerHost() = default;
};

/// One point: half picture widths across, half picture heights upward.
class PointPadHost {
  public:
    virtual void SetPoint(float x, float y) = 0;

  protected:
    ~PointPadHost() = default;
};

/// The heights of the two band edges as fractions of the picture height from its top.
class HalfNdPickerHost {
  public:
    virtual void SetBands(float left, float right) = 0;

  protected:
    ~HalfNdPickerHost() = default;
};

/// The border widths in full-size pixels, each at least 1.
class BorderPickerHost {
  public:
    virtual void SetBorder(int32_t width, int32_t height) = 0;

  protected:
    ~BorderPickerHost() = default;
};

/// The shadow's offset in pixels, each -32..32.
class ShadowOffsetHost {
  public:
    virtual void SetShadowOffset(int32_t x, int32_t y) = 0;

  protected:
    ~ShadowOffsetHost() = default;
};

/// The nearest ancestor of `picker` that implements `Host`; null when none does.
template <class Host> Host* FindPickerHost(const QWidget* picker) {
    for (QWidget* widget = picker->parentWidget(); widget; widget = widget->parentWidget())
        if (auto* host = dynamic_cast<Host*>(widget)) return host;
    return nullptr;
}
