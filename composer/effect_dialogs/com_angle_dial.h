#pragma once
// The angle dial of the Gradation dialog: an arrow from the centre of a circle to its rim,
// turned with the mouse. Angles are whole degrees growing clockwise on screen from east (90
// points down). The tip lies on the circle at truncated pixel positions, so an angle set
// reads back as the angle of that pixel (30 on a radius of 35.5 reads back as 29). Every
// change made with the mouse is reported to the enclosing `AngleDialHost`.
//
// The figures are drawn XORed onto the control, as marks that stay visible on any
// background.

#include <QFrame>
#include <QPoint>

#include <cstdint>

#include "core/model/dib_types.h"

#include "composer/effect_dialogs/dragged_control.h"

class CComAngleDial : public DraggedControl<QFrame> {
  public:
    explicit CComAngleDial(QWidget* parent = nullptr);

    /// Turns the arrow to `degrees` (0 and 360 alike), laying the dial out first when it has
    /// not been.
    void SetAngle(int32_t degrees);
    /// The tip's direction in whole degrees 0..359.
    int32_t GetAngle() const;

    bool IsLaidOut() const { return laid_out_; }
    QPoint GetCentre() const { return centre_; }
    QPoint GetTip() const { return tip_; }
    float GetRadius() const { return radius_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool BeginDrag(const QPoint& point) override;
    bool DragTo(const QPoint& point) override;
    void Report() override;

  private:
    void layout();
    /// Puts the tip on the circle in the direction of `point`; a point on the centre has no
    /// direction and leaves the tip where it is.
    void tip_toward(const QPoint& point);

    RECT square_{0, 0, 0, 0};
    QPoint centre_;
    QPoint tip_;
    QPoint barb1_;
    QPoint barb2_;
    float radius_ = 0;
    bool laid_out_ = false;
};
