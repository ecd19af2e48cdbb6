#pragma once
// The drop-down list of transition kinds: one row per row of the kind table, so that an
// item's index is its table row, each name behind a 16 x 16 mark that tells the effect
// kinds from the others.

#include <QComboBox>
#include <QIcon>

class CAnmTransitionCombo : public QComboBox {
  public:
    /// The height of every item in pixels.
    static constexpr int kItemHeight = 16;

    explicit CAnmTransitionCombo(QWidget* parent = nullptr);

    /// Loads the effect mark (icon 181) and the plain mark (icon 182).
    void LoadIcons();
    /// Adds the kind names in table order, selects the row of `stored` (row 0 when no row
    /// has that code) and returns the selected code.
    int FillKindList(int stored);
    /// The mark of a row: the effect mark for filter kinds, else the plain mark.
    const QIcon& IconOfRow(int row) const;

  private:
    QIcon m_filterIcon;
    QIcon m_plainIcon;
};
