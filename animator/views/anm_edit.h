#pragma once
// An edit control that tells its parent when it loses the focus, so the parent takes the
// typed value over.

#include <QLineEdit>

class CAnmEdit : public QLineEdit {
  public:
    /// `id` is the control id sent with the focus message.
    explicit CAnmEdit(int id, QWidget* parent = nullptr);
    int GetDlgCtrlID() const { return m_id; }

  protected:
    void focusOutEvent(QFocusEvent* event) override;

  private:
    int m_id;
};
