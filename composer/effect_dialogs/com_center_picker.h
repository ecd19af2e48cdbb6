#pragma once
// The centre picker of the distortion dialogs: a reduced copy of the picture with a centre
// mark and a radius handle over it. A press on the centre mark drags the centre (the handle
// follows it); a press elsewhere puts the handle there and drags it. The centre stays inside
// the range rectangle (the picture grown to twice its size about the same centre); the
// handle stays within one picture width of the centre. Values count in half picture widths
// from the picture's centre, x to the right and y upward, on both axes.

#include "core/model/dib_types.h"

#include "composer/effect_dialogs/picker_picture.h"
#include "composer/effect_dialogs/position_picker.h"

class CComCenterPicker : public CComPositionPicker {
  public:
    explicit CComCenterPicker(QWidget* parent = nullptr);

    /// Shows a reduced copy of the host's picture (the host keeps its own); null changes
    /// nothing. Centre and handle keep their pixel positions.
    void SetImage(const dDirectImage* picture);
    /// Places the centre and puts the handle `radius` to its right.
    void SetCircle(float x, float y, float radius);
    /// Places the centre and the second point.
    void SetTwoPoints(float x, float y, float x2, float y2);

    void GetCenter(float& x, float& y) const;
    void GetHandle(float& x, float& y) const;
    /// The distance from the centre to the handle; at most 2.0.
    float GetRadius() const;

    const RECT& GetImageRect() const { return image_rect_; }
    const RECT& GetRangeRect() const { return range_rect_; }
    QPoint GetCenterPoint() const { return centre_; }
    QPoint GetHandlePoint() const { return handle_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool BeginDrag(const QPoint& point) override;
    bool DragTo(const QPoint& point) override;
    void Report() override;

  private:
    enum Drag { kCentre = 1, kHandle = 2 };

    QPoint to_pixel(float x, float y) const;
    void to_value(const QPoint& point, float& x, float& y) const;
    void move_centre(const QPoint& point);
    void move_handle(const QPoint& point);

    PickerPicture picture_;
    RECT image_rect_{0, 0, 0, 0};
    RECT range_rect_{0, 0, 0, 0};
    QPoint centre_;
    QPoint handle_;
    Drag drag_ = kHandle;
};
