#pragma once
// The band picker of the Half ND dialog: a reduced copy of the picture with one handle on
// its left edge and one on its right, joined by a line. A press or drag moves the handle of
// the half it lies in (the right one from the picture's horizontal centre on) to the
// pointer's height, held to the picture. Heights count as fractions of the picture height
// from its top.

#include "core/model/dib_types.h"

#include "composer/effect_dialogs/picker_picture.h"
#include "composer/effect_dialogs/position_picker.h"

class CComHalfNdPicker : public CComPositionPicker {
  public:
    explicit CComHalfNdPicker(QWidget* parent = nullptr);

    /// Shows a reduced copy of the host's picture; null changes nothing.
    void SetImage(const dDirectImage* picture);
    void SetBandPositions(float left, float right);
    void GetBandPositions(float& left, float& right) const;

    const RECT& GetImageRect() const { return image_rect_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool DragTo(const QPoint& point) override;
    void Report() override;

  private:
    PickerPicture picture_;
    RECT image_rect_{0, 0, 0, 0};
    int32_t left_height_ = 0;
    int32_t right_height_ = 0;
};
