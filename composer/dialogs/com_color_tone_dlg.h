#pragma once
// The Color Tone dialog: thirteen variations in three groups, less or more saturation, a
// hexagon of colour shifts around the current result and brighter or darker, and Similar
// Color, which corrects a monochrome copy of the picture so that its tones take one hue.

#include "composer/dialogs/com_correct_dlg.h"

class CComColorToneDlg : public CComCorrectDlg {
  public:
    /// Opens on the active document's selected picture; changes are reported to `view`.
    explicit CComColorToneDlg(platform::MessageTarget* view, QWidget* parent = nullptr);

    QCheckBox* GetSimilarCheck() const { return similar_; }
    /// Reset: as the base, and Similar Color off.
    void OnReset() override;

  protected:
    bool Monochrome() const override;

  private:
    /// The thumbnail source follows Similar Color (a monochrome copy or the picture's own),
    /// the variations are shown again and, with Preview on, the picture too.
    void similar_changed();

    QCheckBox* similar_ = nullptr;
};
