#pragma once
// The Align Objects dialog: nine buttons, one per position (0 top left to 8 bottom right,
// row by row). It opens on the position kept as "Align" in "Object Alignment" (default 4,
// clamped to 0..8) and writes the choice back at every close, so Cancel keeps the old one.

#include <QDialog>

class QAbstractButton;
class QButtonGroup;

class CComAlignDlg : public QDialog {
  public:
    explicit CComAlignDlg(QWidget* parent = nullptr);

    int GetChoice() const;
    void SetChoice(int choice);
    QAbstractButton* Button(int choice) const;

    /// Writes the choice (after OK the new one, else the one read at opening).
    void done(int result) override;

  private:
    QButtonGroup* group_;
    int opened_with_ = 4;
};

inline constexpr const char* kAlignSection = "Object Alignment";
inline constexpr const char* kAlignValue = "Align";

/// The stored position, clamped to 0..8 (4 when missing).
int ReadAlignSetting();
