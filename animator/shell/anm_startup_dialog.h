#pragma once
// The start-up dialog, offered when the program starts without a file: close it, run the
// animation wizard, start a new animation, open a file or open one of the samples.

#include <QDialog>

class QCheckBox;
class QPushButton;

/// The folder of the sample animations below the installation folder; empty when the
/// installation folder is not known.
std::string SampleFolder();
bool SampleFolderExists();

class CAnmStartupDialog : public QDialog {
  public:
    /// The dialog's template number; F1 opens the page of the help base plus it.
    static constexpr int kTemplateId = 161;

    enum Choice : int {
        choiceClose = 0,
        choiceWizard = 1,
        choiceNew = 2,
        choiceOpen = 3,
        choiceSample = 4
    };

    /// `sampleFolderExists` enables Open Sample File.
    explicit CAnmStartupDialog(bool sampleFolderExists, QWidget* parent = nullptr);

    int GetChoice() const { return m_choice; }
    bool GetDontShow() const;
    QPushButton* Button(int choice) const;
    QCheckBox* DontShowBox() const { return m_dontShow; }
    /// Ends the dialog with OK and the choice, as its buttons do.
    void Choose(int choice);
    uint32_t HelpContext() const;

  private:
    int m_choice = choiceClose;
    QCheckBox* m_dontShow;
};
