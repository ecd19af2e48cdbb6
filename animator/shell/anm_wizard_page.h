#pragma once
// One page of the animation wizard: the strip picture at its left, its own controls at the
// right, and what it does when it becomes the current page or is left.

#include <QWidget>

class CAnmWizardSheet;
class QVBoxLayout;

/// The buttons a page asks the sheet for (Finish takes Next's place).
enum AnmWizardButton : int { kAnmWizardBack = 1, kAnmWizardNext = 2, kAnmWizardFinish = 4 };

class CAnmWizardPage : public QWidget {
  public:
    CAnmWizardPage(CAnmWizardSheet& sheet, const QString& caption);

    QString GetCaption() const { return m_caption; }
    /// The page has become the current one.
    virtual void OnSetActive() = 0;
    /// The page is about to be left; false keeps the user on it.
    virtual bool OnKillActive() { return true; }

  protected:
    /// Where the page puts its controls.
    QVBoxLayout* Body() const { return m_body; }

    CAnmWizardSheet& m_sheet;

  private:
    QString m_caption;
    QVBoxLayout* m_body;
};
