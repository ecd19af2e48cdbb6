#pragma once
// The wizard's first page: the image files of the animation in their order. Files are
// added through an open-file dialog at the selected entry, and entries are deleted or
// moved to the start, up, down or to the end, or dragged into a new place.

#include <functional>
#include <string>
#include <vector>

#include "animator/shell/anm_wizard_page.h"

class CAnmDirectories;
class QListWidget;
class QPushButton;

/// The page's controls.
enum AnmWizardFileControl : int {
    kWizardAddFile = 1151,
    kWizardDeleteFile = 1152,
    kWizardStart = 1153,
    kWizardUp = 1155,
    kWizardDown = 1156,
    kWizardEnd = 1157,
    kWizardFileList = 1162,
};

class CAnmWizardFilePage : public CAnmWizardPage {
  public:
    CAnmWizardFilePage(CAnmWizardSheet& sheet, CAnmDirectories* directories);

    void OnSetActive() override;

    /// The full paths in list order.
    std::vector<std::string> GetPaths() const;
    /// Inserts `paths` at the selected entry, each after the one before, or at the end
    /// when nothing is selected.
    void AddFiles(const std::vector<std::string>& paths);
    /// "&Add Image File...": the chosen files are added and their folder remembered.
    void OnAdd();
    /// Removes the selected entry; the entry now at its place (or the last) is selected.
    void OnDelete();
    /// Moves the selected entry to `row` (clamped), keeping it selected.
    void MoveSelected(int row);
    /// Enables the buttons by the selection and the wizard's Next by the count.
    void UpdateButtons();

    QListWidget* List() const { return m_list; }
    QPushButton* Button(int id) const;
    /// The open-file dialog: the chosen paths in its order, empty when cancelled; tests
    /// replace it.
    std::function<std::vector<std::string>(const std::string& folder)> chooseFiles;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QString shown_path(const std::string& path) const;

    CAnmDirectories* m_directories;
    QListWidget* m_list;
    /// Average characters that fit into the list's width.
    int m_chars = 0;
};
