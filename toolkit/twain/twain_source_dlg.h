#pragma once
// The dialog that asks which scanner or camera to take an image from, and the one that
// waits while the devices are searched for.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QThread;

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

/// "Looking for scanners..." with a busy bar and Cancel, over the window while a device
/// search runs on a worker thread.
class CQarTwainSearchDlg : public QDialog {
  public:
    /// How long a search runs before the dialog shows: most searches end sooner.
    static constexpr int kQuietMs = 400;

    explicit CQarTwainSearchDlg(QWidget* parent = nullptr);

    /// Waits for `search` while the program's event loop keeps running; the dialog shows
    /// once the search has run `kQuietMs`. True when the search finished, false when the
    /// user cancelled it (the thread then still runs, and its owner joins it later).
    static bool Await(QThread& search, QWidget* parent);
};
