#pragma once
// The save wizard: exports the composition as a web image. It offers the objects alone or
// the canvas with its objects (when both exist), then the file format, then the page of
// that format, which previews the encoded file and writes it on Finish.

#include <QDialog>

#include <cstdint>

#include "composer/dialogs/com_image_pane.h"
#include "composer/dialogs/com_save_wizard_pages.h"

class QPushButton;
class QRadioButton;
class QStackedWidget;
class dDirectImage;

class CComSaveWizardDialog : public QDialog {
  public:
    explicit CComSaveWizardDialog(QWidget* parent = nullptr);
    ~CComSaveWizardDialog() override;

    /// Takes over both images (either may be null; the wizard frees them) and prepares the
    /// pages: the choice page only when both exist. False, and nothing shown, when both are
    /// null.
    bool SetImages(dDirectImage* canvas, dDirectImage* objects);
    /// SetImages, then the modal run; -1 when both are null.
    int Run(dDirectImage* canvas, dDirectImage* objects);

    /// The canvas image when "Canvas and Object" is chosen, else the objects image.
    const dDirectImage* GetExportImage() const;

    /// Moves as the Back and Next buttons do; false when the move is not possible.
    bool Back();
    bool Next();
    /// Finish on the format page: true when the file was written (the wizard then closes).
    bool FinishWizard();

    void SetFileChooser(SaveFileChooser chooser);
    void SetFailureReport(SaveFailureReport report);

    QWidget* CurrentPage() const;
    /// The page of the chosen format.
    CComSaveWizardImagePage* FormatPage() const { return format_page_; }
    QRadioButton* FormatButton(int format) const { return formats_[format]; }
    QRadioButton* ChoiceButton(int choice) const { return choices_[choice]; }
    bool HasSelectPage() const { return has_select_; }
    QPushButton* BackButton() const { return back_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* FinishButton() const { return finish_; }

  private:
    QWidget* make_select_page();
    QWidget* make_format_page();
    int chosen_format() const;
    /// Replaces the format page when the chosen format changed.
    void format_chosen();
    void show_page(int index);
    /// The help context of the page shown.
    uint32_t help_context() const;
    void update_buttons();
    void wire(CComSaveWizardImagePage* page);

    dDirectImage* canvas_ = nullptr;
    dDirectImage* objects_ = nullptr;
    QStackedWidget* pages_;
    QWidget* select_page_ = nullptr;
    QWidget* format_choice_ = nullptr;
    CComSaveWizardImagePage* format_page_ = nullptr;
    int format_ = 0;
    bool has_select_ = false;
    QRadioButton* choices_[2] = {};
    QRadioButton* formats_[3] = {};
    CComLinkedImagePane* objects_pane_ = nullptr;
    CComLinkedImagePane* canvas_pane_ = nullptr;
    QPushButton* back_;
    QPushButton* next_;
    QPushButton* finish_;
    SaveFileChooser chooser_;
    SaveFailureReport report_;
};
