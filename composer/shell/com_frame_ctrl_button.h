#pragma once
// A push button drawn as one of the system's frame controls (a scroll arrow, a caption or
// check button), shown pushed while it is held down.

#include <QPushButton>

/// Frame control types and the states used with them.
inline constexpr int DFC_CAPTION = 1;
inline constexpr int DFC_MENU = 2;
inline constexpr int DFC_SCROLL = 3;
inline constexpr int DFC_BUTTON = 4;
inline constexpr int DFCS_SCROLLUP = 0x0000;
inline constexpr int DFCS_SCROLLDOWN = 0x0001;
inline constexpr int DFCS_SCROLLLEFT = 0x0002;
inline constexpr int DFCS_SCROLLRIGHT = 0x0003;
inline constexpr int DFCS_INACTIVE = 0x0100;
inline constexpr int DFCS_PUSHED = 0x0200;

class CComFrameCtrlButton : public QPushButton {
  public:
    explicit CComFrameCtrlButton(QWidget* parent = nullptr);

    /// Stores the type and state; the caller repaints.
    void SetFrameControl(int type, int state);
    /// The state drawn now: the stored one, plus DFCS_PUSHED while the button is down.
    int DrawnState() const;
    int type() const { return type_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int state_ = 0;
    int type_ = DFC_CAPTION;
};
