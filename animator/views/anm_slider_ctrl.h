#pragma once
// A slider that knows whether the user holds it, so that its owner does not move it under
// the mouse.

#include <QSlider>

class CAnmSliderCtrl : public QSlider {
  public:
    explicit CAnmSliderCtrl(QWidget* parent = nullptr) : QSlider(Qt::Horizontal, parent) {}

    /// 1 while the left button is held on the slider.
    int m_tracking = 0;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
