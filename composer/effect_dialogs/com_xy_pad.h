#pragma once
// The point pad of the Pinch and Wave dialogs: a reduced copy of the picture with one point
// over it, which a press or a drag puts anywhere inside the range rectangle (the picture
// grown to twice its size about the same centre). The point counts from the picture's
// centre in half picture widths across and half picture heights upward.

#include "core/model/dib_types.h"

#include "composer/effect_dialogs/picker_picture.h"
#include "composer/effect_dialogs/position_picker.h"

class CComXYPad : public CComPositionPicker {
  public:
    explicit CComXYPad(QWidget* parent = nullptr);

    /// Shows a reduced copy of the host's picture (the host keeps its own); null changes
    /// nothing.
    void SetImage(const dDirectImage* picture);
    void SetPosition(float x, float y);
    void GetPosition(float& x, float& y) const;

    const RECT& GetImageRect() const { return image_rect_; }
    const RECT& GetRangeRect() const { return range_rect_; }
    QPoint GetPoint() const { return point_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool DragTo(const QPoint& point) override;
    void Report() override;

  private:
    PickerPicture picture_;
    RECT image_rect_{0, 0, 0, 0};
    RECT range_rect_{0, 0, 0, 0};
    QPoint point_;
};
