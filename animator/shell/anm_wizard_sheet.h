#pragma once
// The animation wizard: four pages (the files, their alignment, repetition and delay, and
// a last page that previews the result) that build a new animation into a document. The
// files are read at the first preview or at Finish, and again only when the list changed.

#include <QDialog>

#include <vector>

#include "animator/document/anm_wizard_params.h"
#include "platform/messages/message_bus.h"

class CAnmDirectories;
class CAnmDoc;
class CAnmPreferences;
class CAnmWizardFilePage;
class CAnmWizardFinishPage;
class CAnmWizardPage;
class CAnmWizardPositionPage;
class CAnmWizardTimePage;
class QLabel;
class QPushButton;
class QStackedWidget;

class CAnmWizardSheet : public QDialog, public platform::MessageTarget {
  public:
    /// The pages' template numbers, in page order; F1 opens the page of the help base plus
    /// the active one's.
    static constexpr int kFilePageTemplate = 162;
    static constexpr int kPositionPageTemplate = 163;
    static constexpr int kTimePageTemplate = 164;
    static constexpr int kFinishPageTemplate = 165;

    /// Builds into `doc` (not owned; null builds nothing). `directories` keeps the folder
    /// of the files added; may be null.
    CAnmWizardSheet(CAnmDoc* doc, CAnmDirectories* directories, QWidget* parent = nullptr);
    ~CAnmWizardSheet() override;

    /// The pages start from a new animation's preferences: placement, repetition, delay.
    void LoadPreferences(const CAnmPreferences& preferences);

    /// Shows Back, Next or Finish as the current page asks (AnmWizardButton flags).
    void SetWizardButtons(int buttons);
    CAnmWizardPage* GetActivePage() const;
    int GetActiveIndex() const;
    uint32_t HelpContext() const;
    /// As the buttons do; false when the page keeps the user or there is no such page.
    bool Back();
    bool Next();
    /// Builds the animation and closes with Finish, whatever the build gave.
    void Finish();

    /// WM_ANM_WIZARDBUILD: the pages' choices into the parameters and the frames into the
    /// document; true when it then holds an image frame.
    bool OnWizardBuild();
    const CAnmWizardParams& GetParams() const { return m_params; }

    CAnmWizardFilePage* FilePage() const { return m_file; }
    CAnmWizardPositionPage* PositionPage() const { return m_position; }
    CAnmWizardTimePage* TimePage() const { return m_time; }
    CAnmWizardFinishPage* FinishPage() const { return m_finish; }
    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* FinishButton() const { return m_finishButton; }

  private:
    void show_page(int index);

    CAnmDoc* m_doc;
    CAnmWizardParams m_params;
    QStackedWidget* m_pages;
    QLabel* m_caption;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_finishButton;
    CAnmWizardFilePage* m_file = nullptr;
    CAnmWizardPositionPage* m_position = nullptr;
    CAnmWizardTimePage* m_time = nullptr;
    CAnmWizardFinishPage* m_finish = nullptr;
};
