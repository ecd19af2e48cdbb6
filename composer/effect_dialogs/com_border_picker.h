#pragma once
// The border picker of the Border dialog: a reduced copy of the picture with the inner edge
// of the border drawn over it. A press or drag sets the border on each axis from the
// pointer's distance to the nearer edge of the picture (0 outside it). Widths count in
// full-size pixels: the picker knows the full width its reduced copy stands for.

#include "core/model/dib_types.h"

#include "composer/effect_dialogs/picker_picture.h"
#include "composer/effect_dialogs/position_picker.h"

class CComBorderPicker : public CComPositionPicker {
  public:
    explicit CComBorderPicker(QWidget* parent = nullptr);

    /// Shows a copy of `picture`, which the host has already reduced (and keeps), standing
    /// for a picture `full_width` pixels wide; a null picture changes nothing.
    void SetImage(const dDirectImage* picture, int32_t full_width);
    void SetBorderWidths(int32_t width, int32_t height);
    /// The widths in full-size pixels, each at least 1.
    void GetBorderWidths(int32_t& width, int32_t& height) const;

    const RECT& GetImageRect() const { return image_rect_; }
    const RECT& GetInnerRect() const { return inner_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool DragTo(const QPoint& point) override;
    void Report() override;

  private:
    PickerPicture picture_;
    RECT image_rect_{0, 0, 0, 0};
    RECT inner_{0, 0, 0, 0};
    int32_t scale_ = 1;
};
