#pragma once
// The options dialog of the Cross effect: star-shaped light beams over the selected picture.
// It is modeless and belongs to the main window. While it is shown the canvas is in cross
// mode, the document's commands and the main window's bars are held, and every Preview runs
// the effect afresh from a copy of the picture taken when the dialog appeared. With SPOT
// down, a click on the picture puts one star at that point at once.
//
// Every change the dialog makes to the picture goes into the document's pending undo step:
// OK commits it as one step (stars put with SPOT included), Cancel, Reset and closing put
// the copy back and drop the step.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "composer/res/command_ids.h"
#include "platform/messages/message_bus.h"
#include "toolkit/effects/photo_effects.h"

class CComDib;
class CComImage;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QPushButton;
class QSlider;
class QSpinBox;

/// What the dialog needs of the main window. Every member may be empty.
struct CrossDialogHost {
    /// The active canvas view: tool mode, undo steps and repaints go there.
    std::function<platform::MessageTarget*()> active_view;
    /// Enables or disables the main window's standard toolbar, Effect Palette, Object Stack
    /// and gallery together.
    std::function<void(bool enable)> enable_bars;
    /// A message box with OK.
    std::function<void(const QString& text)> message;
    /// A question with OK and Cancel; true for OK.
    std::function<bool(const QString& text)> confirm;
};

class CComEfCrossDlg : public QDialog, public platform::MessageTarget {
  public:
    /// Help context of the dialog (its template id 323 above the dialogs' base).
    static constexpr uint32_t kHelpContext = kHelpContextBase + 323;
    /// String 9262, shown for a click while SPOT is up.
    static constexpr const char* kSelectPointText = "Select point for making spotlight cross.";
    /// String 9263, asked before a Preview replaces the stars put with SPOT.
    static constexpr const char* kClearSpotsText =
        "Spotlight cross is cleared. Do you want to continue?";

    explicit CComEfCrossDlg(CrossDialogHost host, QWidget* parent = nullptr);
    ~CComEfCrossDlg() override;

    /// Puts one star centred on (x, y) of the picture's shown image; the spot button must be
    /// down. Nothing for another object than the one the dialog works on.
    void ApplyAtPoint(CComDib* object, int32_t x, int32_t y);

    void OnPreview();
    /// Back to the picture as it was when the dialog appeared; the controls stay.
    void OnReset();
    void accept() override;
    void reject() override;

    /// Replaces how the dialog tells and asks the user (tests).
    void SetPrompts(std::function<void(const QString&)> message,
                    std::function<bool(const QString&)> confirm) {
        host_.message = std::move(message);
        host_.confirm = std::move(confirm);
    }

    /// The parameters the controls show.
    const kroEffectCross& GetCurrent() const { return current_; }
    /// Presses or releases SPOT.
    void SetSpot(bool down);
    /// Chooses 4, 6 or 8 beams as the radio buttons do.
    void SetBeams(int beams);
    void SetSize(int size);
    int GetAppliedRuns() const { return runs_; }
    bool HasSpotCrosses() const { return spot_applied_; }
    QPushButton* GetOkButton() const { return ok_; }
    QPushButton* GetPreviewButton() const { return preview_; }
    QPushButton* GetResetButton() const { return reset_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    /// One slider with its number edit, bound to a field of the current parameters.
    struct ValueControl {
        QSlider* slider;
        QSpinBox* edit;
        int32_t kroEffectCross::*field;
    };

    void build_controls();
    void add_value(QWidget* parent, int32_t kroEffectCross::*field, int maximum, int tick);
    /// Every parameter back to its default, shown in the controls.
    void reset_parameters();
    void show_parameters();
    /// Runs the effect from the copy: `apply` runs it, `commit` closes the pending step.
    bool run_effect(bool commit, bool apply);
    /// Puts the copy back and drops the pending step, when the picture was changed.
    bool restore_if_changed();
    /// The changes were committed or put back: nothing is left to restore.
    void settle();
    platform::LRESULT on_progress(platform::WPARAM kind);
    platform::MessageTarget* active_view() const;
    void tell(const char* text) const;

    CrossDialogHost host_;
    /// The picture the dialog works on, and its copy from when the dialog appeared.
    CComImage* object_ = nullptr;
    std::unique_ptr<CComImage> backup_;
    kroEffectCross current_;
    kroEffectCross last_applied_;
    int runs_ = 0;
    bool initialised_ = false;
    bool cancelled_ = false;
    /// Stars were put with SPOT since the last reset or Preview.
    bool spot_applied_ = false;
    /// The pending step holds the picture as it was before the first star.
    bool spot_recorded_ = false;

    QButtonGroup* beams_ = nullptr;
    std::vector<ValueControl> values_;
    QComboBox* colour_kind_ = nullptr;
    QPushButton* spot_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* preview_ = nullptr;
    QPushButton* reset_ = nullptr;
};
