#pragma once
// The contents manager's location combo box, whose drop-down list opens 250 pixels wider
// than the box so that long folder paths can be read.

#include <QComboBox>
#include <QSize>

class CComContentsCombo : public QComboBox {
  public:
    explicit CComContentsCombo(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

    bool IsWidened() const { return widened_; }
    bool IsDroppedDown() const { return dropped_down_; }

  private:
    bool widened_ = false;
    bool dropped_down_ = false;
    QSize list_size_; ///< the list's size as first seen open; empty until then
};
