#pragma once
// An edit with up and down arrows, as a dialog's number edit with its spin buddy: the edit
// keeps whatever text the user types (the dialog reads it and says what is wrong), while
// the arrows step the whole number the text starts with inside a range and write it back.

#include <QAbstractSpinBox>

#include <functional>

class AnmSpinEdit : public QAbstractSpinBox {
  public:
    explicit AnmSpinEdit(QWidget* parent = nullptr);

    /// Where the arrows stop; the text itself is not bounded.
    void SetRange(int low, int high);
    int Low() const { return m_low; }
    int High() const { return m_high; }
    /// How far one arrow click moves.
    void SetStep(int step) { m_step = step; }
    /// Replaces the text only when it differs, so that an unchanged text reports nothing.
    void SetText(const QString& text);
    /// Called for every change of the text, typed or set.
    std::function<void(const QString& text)> onTextChanged;

    void stepBy(int steps) override;

  protected:
    StepEnabled stepEnabled() const override;

  private:
    int current() const;

    int m_low = 0;
    int m_high = 0;
    int m_step = 1;
};

/// The whole number a text starts with (after blanks, with an optional sign); 0 when it
/// starts with none.
int LeadingInteger(const QString& text);
/// The decimal number a text starts with (after blanks, with an optional sign); 0 when it
/// starts with none.
double LeadingNumber(const QString& text);
