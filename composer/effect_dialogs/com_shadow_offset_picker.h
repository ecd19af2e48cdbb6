#pragma once
// The offset picker of the Shadow dialog: a sketch of the picture as a white square with
// its shadow behind it in the shadow colour. Dragging (from a press anywhere on the picker)
// puts the shadow's offset at the pointer's distance from the picker's centre, each axis
// held to -32..32; every change of the offset is told to the host.

#include <cstdint>

#include "core/model/dib_types.h"

#include "composer/effect_dialogs/position_picker.h"

class CComShadowOffsetPicker : public CComPositionPicker {
  public:
    explicit CComShadowOffsetPicker(QWidget* parent = nullptr);

    /// Moves the shadow as a drag would (the host hears of a change too).
    void SetOffset(int32_t x, int32_t y);
    /// The shadow's colour (COLORREF); the host hears nothing.
    void SetShadowColor(uint32_t colour);
    /// Holds the offset to -32..32 on each axis; a change is drawn and told to the host,
    /// an unchanged offset does nothing.
    void MoveShadow(int32_t x, int32_t y);

    int32_t GetOffsetX() const { return offset_x_; }
    int32_t GetOffsetY() const { return offset_y_; }
    uint32_t GetShadowColor() const { return colour_; }
    /// The middle of the picker, where the sketch is centred.
    QPoint GetCentre() const { return QPoint(width() / 2, height() / 2); }
    /// The 64 x 64 square that stands for the picture, about the centre.
    RECT GetObjectSquare() const;
    /// The square moved by the offset.
    RECT GetShadowRect() const;

    QSize sizeHint() const override { return QSize(140, 140); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    /// A press only starts the drag; the shadow follows the motion and the release.
    bool BeginDrag(const QPoint&) override { return false; }
    bool DragTo(const QPoint& point) override;
    void Report() override;

  private:
    /// Holds the offset to -32..32 on each axis; false when it did not change.
    bool set_offset(int32_t x, int32_t y);

    int32_t offset_x_ = 5;
    int32_t offset_y_ = 5;
    uint32_t colour_ = 0;
};
