#pragma once
// The dialog that asks which scanner or camera to take an image from.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QComboBox;

class CQarTwainSourceDlg : public QDialog {
  public:
    /// Help context of the dialog's Help button.
    static constexpr uint32_t kHelpContext = 0x2024E;

    /// Lists `names` in their order, each shown as its label (the name itself when there
    /// is no label), and shows `default_name`.
    CQarTwainSourceDlg(const std::vector<std::string>& names,
                       const std::vector<std::string>& labels, const std::string& default_name,
                       QWidget* parent = nullptr);

    /// The name of the device shown in the box; the box's text when it shows none of them.
    std::string GetSourceName() const;
    QComboBox* GetComboBox() const { return combo_; }

    /// Runs the dialog: the chosen name, nothing when cancelled.
    static std::optional<std::string> Choose(const std::vector<std::string>& names,
                                             const std::vector<std::string>& labels,
                                             const std::string& default_name, QWidget* parent);

  private:
    QComboBox* combo_;
};
