#pragma once
// A focusable stand-in for a page's item list: it tells its parent (WM_COM_ITEMFOCUS, 1 on
// gaining and 0 on losing the keyboard focus) so the page can draw the list as focused.

#include <QFrame>

class CComFocusStatic : public QFrame {
  public:
    explicit CComFocusStatic(QWidget* parent = nullptr);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void tell_parent(bool focused);
};
