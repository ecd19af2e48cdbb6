#pragma once
// An integer field with up and down arrows for a value in a closed range, as the property
// pages use it: the arrows (and the wheel) stop at the ends of the range, while the edit
// takes any integer the user types, so that the page reading it back can tell the user the
// range instead of silently refusing keys.

#include <QSpinBox>
#include <QString>

class RangeSpinBox : public QSpinBox {
  public:
    /// How the typed text reads back.
    enum class Reading {
        kInRange,
        kOutOfRange,
        /// Nothing that reads as a number yet: empty or a lone sign while the user types.
        kNotANumber,
    };

    RangeSpinBox(int low, int high, QWidget* parent = nullptr);

    int Low() const { return low_; }
    int High() const { return high_; }

    /// Reads the typed text; `value` receives the number for the first two readings.
    Reading Read(int& value) const;
    /// What the user is told when the typed text is not an integer inside the range.
    QString RangeMessage() const;

    void stepBy(int steps) override;

  protected:
    StepEnabled stepEnabled() const override;

  private:
    int low_;
    int high_;
};
