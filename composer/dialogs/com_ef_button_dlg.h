#pragma once
// The Button Effect dialog: shades a bevel along the selected picture's edges so that it
// looks raised or pressed in. Preview shows it on the picture itself; OK applies it as one
// undo step; Cancel and Reset put the picture back from the copy taken at opening. The
// level and intensity are kept in the settings for the next run.

#include <QDialog>

#include <memory>

#include "platform/messages/message_bus.h"
#include "toolkit/effects/button_effect.h"

class CComImage;
class QPushButton;
class QSlider;

/// Settings section and values of the dialog.
inline constexpr const char* kButtonEffectSection = "Button Effect Dialog";
inline constexpr const char* kButtonEffectLevel = "Effect Level";
inline constexpr const char* kButtonEffectIntensity = "Intensity";

class CComEfButtonDlg : public QDialog, public platform::MessageTarget {
  public:
    /// Opens on the active document's selected picture with the stored level and intensity.
    explicit CComEfButtonDlg(QWidget* parent = nullptr);
    ~CComEfButtonDlg() override;

    /// The values the sliders set now.
    const kroEffectButton& GetCurrent() const { return current_; }
    /// The number of runs that changed the picture since it was last put back.
    int GetAppliedRuns() const { return runs_; }
    QSlider* GetLevelSlider() const { return level_; }
    QSlider* GetIntensitySlider() const { return intensity_; }
    QPushButton* GetOkButton() const { return ok_; }
    QPushButton* GetPreviewButton() const { return preview_; }
    QPushButton* GetResetButton() const { return reset_; }

    /// Runs the effect on the picture when the values differ from the last run's, without
    /// committing it.
    void OnPreview();
    /// Puts the picture back when a run changed it; the next Preview runs again.
    void OnReset();
    /// Runs the effect when no run shows the current values, commits the pending step and
    /// closes; stays open when the run fails or is cancelled.
    void accept() override;
    /// Puts the picture back when a run changed it, and closes.
    void reject() override;
    /// Stores the level and intensity as the dialog closes.
    void done(int result) override;

  private:
    bool run(bool commit, bool apply);
    /// The end of a run: 2 done (one more applied run), 3 cancelled by the user.
    platform::LRESULT on_progress(platform::WPARAM kind);

    CComImage* object_ = nullptr;
    std::unique_ptr<CComImage> backup_;
    kroEffectButton current_{1, 1};
    kroEffectButton initial_{1, 1};
    kroEffectButton applied_{1, 1};
    int runs_ = 0;
    bool cancelled_ = false;
    QSlider* level_ = nullptr;
    QSlider* intensity_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* preview_ = nullptr;
    QPushButton* reset_ = nullptr;
};
