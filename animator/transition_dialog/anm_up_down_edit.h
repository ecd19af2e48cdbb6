#pragma once
// A digits-only edit box with its up-down arrows. The box takes any number typed into it;
// the arrows (and the arrow keys) step within their own range and report the new position,
// and the dialog checks the typed number against its range when it reads the box.

#include <QSpinBox>

#include <functional>
#include <optional>

class CAnmUpDownEdit : public QSpinBox {
  public:
    CAnmUpDownEdit(int id, QWidget* parent = nullptr);

    /// The range of the arrows.
    void SetStepRange(int low, int high);
    /// Shows a number in the box.
    void SetPosition(int position);
    /// The box's number; nothing when it holds no whole number.
    std::optional<int> ReadValue() const;

    /// Called with the new position after every step of the arrows.
    std::function<void(int position)> onStepped;

  protected:
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

  private:
    int m_low = 0;
    int m_high = 100;
};
