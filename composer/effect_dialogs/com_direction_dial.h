#pragma once
// The direction dial of the Emboss, Outline, Motion Blur and Wind dialogs: a knob dragged
// inside a circle. The knob's direction gives one of eight directions or an angle, its
// distance from the centre a strength. Eight directions count from west (0) over south (2),
// east (4) and north (6); angles count from west (0) over south (90), east (180) and north
// (270). Every change made with the mouse is reported to the enclosing host: Emboss hears
// 1 - length (never below 0) with the direction, Outline the direction alone, Motion Blur
// and Wind the length (never above 1) with the angle.

#include <QFrame>
#include <QPoint>

#include <cstdint>

#include "core/model/dib_types.h"

#include "composer/effect_dialogs/dragged_control.h"

class CComDirectionDial : public DraggedControl<QFrame> {
  public:
    explicit CComDirectionDial(QWidget* parent = nullptr);

    /// Measures the circle in the client area; the host calls it before the first setting.
    /// The knob keeps its place.
    void Layout();
    /// Puts the knob in direction `index` (0..7) at `length` radii from the centre; any
    /// other index leaves it where it is.
    void SetDirectionIndex(float length, int32_t index);
    /// Puts the knob at `degrees` and `length` radii from the centre.
    void SetAngle(float length, float degrees);

    /// The knob's distance from the centre in radii: 0 at the centre, 1 on the rim.
    float GetLength() const;
    /// The knob's direction in degrees, not rounded; 0 for a knob on the centre.
    float GetAngle() const;
    /// The eight-direction sector of the knob; 2 for a knob on the centre.
    int32_t GetDirectionIndex() const;

    QPoint GetCentre() const { return centre_; }
    QPoint GetKnob() const { return knob_; }
    const RECT& GetSquare() const { return square_; }

    /// The sector threshold: the arc tangent of pi / 8, which makes the axis sectors about
    /// 41 degrees wide and the diagonal ones about 49.
    static const float kSectorThreshold;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool DragTo(const QPoint& point) override;
    void Report() override;

  private:
    /// The knob at `point`, or on the rim toward it when it lies outside the circle.
    void knob_toward(const QPoint& point);

    RECT square_{0, 0, 0, 0};
    QPoint centre_;
    QPoint knob_;
};
