#pragma once
// A spin box that tells its parent when the user lets go of it, so the parent takes the
// value over once per press instead of at every step.

#include <QSpinBox>

class CAnmSpinButtonCtrl : public QSpinBox {
  public:
    /// `id` is the control id sent with the release message.
    explicit CAnmSpinButtonCtrl(int id, QWidget* parent = nullptr);
    int GetDlgCtrlID() const { return m_id; }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int m_id;
};
