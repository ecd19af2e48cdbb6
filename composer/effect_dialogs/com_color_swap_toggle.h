#pragma once
// The small icon button between the Gradation dialog's two colour groups that swaps the
// roles of colour 1 and colour 2. A click or the space bar flips its state, shows the other
// icon and tells the window named at `Init` with WM_COM_SWAPTOGGLED (wParam the new state).
// Taking the focus draws a sunken frame around it.

#include <QWidget>

#include "platform/messages/message_bus.h"

class CComColorSwapToggle : public QWidget {
  public:
    explicit CComColorSwapToggle(QWidget* parent = nullptr);

    /// Sets the state (nonzero: swapped) and the window to tell of each flip.
    void Init(int state, platform::MessageTarget* notify);
    /// Flips the state, shows its icon and tells the window.
    void Toggle();

    int GetState() const { return state_; }
    bool IsFramed() const { return framed_; }

    QSize sizeHint() const override { return QSize(22, 22); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPixmap plain_;
    QPixmap swapped_;
    int state_ = 0;
    platform::MessageTarget* notify_ = nullptr;
    bool framed_ = false;
};
