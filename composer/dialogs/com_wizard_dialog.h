#pragma once
// The Logo, Button and Photo Frame wizards: the object sheet of the kind run modally with
// Back, Next, Finish and Cancel, building a new object of the kind. Every page change is
// applied to that object at once and shown in a preview pane beside the pages; Finish
// hands the object over as it stands, Cancel deletes it.

#include <memory>

#include "composer/dialogs/com_prop_sheet.h"

class CComDib;
class CComImagePane;
class QPushButton;

/// What a wizard's run answers when it ends with Finish.
inline constexpr int ID_WIZFINISH = 12325;

class CComWizardDialog : public CComPropSheet {
  public:
    /// Makes a new default object of the kind (none for another kind).
    CComWizardDialog(const QString& caption, QWidget* parent, int flags);
    ~CComWizardDialog() override;

    /// The object being built (still the wizard's); null when taken or for no kind.
    CComDib* GetObject() const { return object_.get(); }
    /// Hands the object to the caller.
    CComDib* TakeObject() { return object_.release(); }

    CComImagePane* Preview() const { return pane_; }
    QPushButton* BackButton() const { return back_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* FinishButton() const { return finish_; }

  protected:
    platform::LRESULT OnPageChanged(platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnWizardButtons(bool complete) override;
    void OnPageActivated() override;

  private:
    std::unique_ptr<CComDib> object_;
    CComImagePane* pane_;
    QPushButton* back_;
    QPushButton* next_;
    QPushButton* finish_;
};

/// Runs the wizard of a kind (1 logo, 2 button, 3 photo frame): the new object, the
/// caller's, after Finish; null when cancelled.
CComDib* RunObjectWizard(QWidget* parent, int kind);
