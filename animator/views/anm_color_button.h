#pragma once
// A push button that shows a colour in its face.

#include <QPushButton>

#include <cstdint>

class CAnmColorButton : public QPushButton {
  public:
    explicit CAnmColorButton(QWidget* parent = nullptr);

    /// Stores the colour (0x00BBGGRR) and repaints the button.
    void SetColor(uint32_t colour);
    uint32_t GetColor() const { return m_color; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    uint32_t m_color = 0xFFFFFF;
};

/// The face rectangle of a button of `width` x `height`: inside the frame, 3 pixels in on
/// every side, 1 more on the right and bottom, then 1 more for the focus rectangle.
QRect ColorButtonSwatch(int width, int height);
