#pragma once
// The common frame of the colour-correction dialogs (Brightness/Contrast and Color Tone):
// the selected picture and a working copy of it taken when the dialog opens, a small
// thumbnail source, the list of picked steps and the level slider. Each click on a
// variation adds a step; the variations always show the list with one more step each; with
// Preview the picture on the canvas shows the list live. OK applies the list as one undo
// step; Cancel puts the picture back as it was.
//
// Every change of the picture is reported to the canvas view it is given, as the effect
// dialogs do: WM_COM_ADDUNDO (an action, or 0 to discard the pending step),
// WM_COM_OBJECTCHANGED and WM_COM_COMMITUNDO.

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "composer/dialogs/correct_steps.h"
#include "core/model/image_ptr.h"
#include "platform/messages/message_bus.h"

class CComImage;
class CComPreviewButton;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QSlider;

/// String 9220, shown when a correction cannot be computed.
inline constexpr const char* kCorrectFailedText = "The correct was not executed correctly.";

class CComCorrectDlg : public QDialog, public platform::MessageTarget {
  public:
    ~CComCorrectDlg() override;

    const CorrectStepList& GetSteps() const { return steps_; }
    /// The level a click adds now: the slider's position times 20.
    int32_t GetLevel() const;
    QSlider* GetLevelSlider() const { return slider_; }
    QCheckBox* GetPreviewCheck() const { return preview_; }
    QPushButton* GetResetButton() const { return reset_; }
    /// The variation button with that control id; null for another id.
    CComPreviewButton* GetVariation(int control) const;
    /// The picture the dialog corrects (null without one) and its state at opening.
    CComImage* GetTarget() const { return target_; }
    const CComImage* GetWorkingCopy() const { return copy_.get(); }
    const dDirectImage* GetThumbnailSource() const { return thumbnail_.get(); }
    /// Replaces how the failure message is shown (a message box by default).
    void SetMessageBox(std::function<void(const QString&)> show) { message_box_ = std::move(show); }

    /// A variation's click: adds the step {id, level} to the list (0 does nothing), applies
    /// it for preview when Preview is on and shows the variations again.
    void OnVariation(int32_t step_id);
    /// Reset: level 5, an empty list, and the picture as it was when Preview is on.
    virtual void OnReset();
    /// Applies the list (or only commits the previewed one) and closes.
    void accept() override;
    /// Puts the picture back when Preview is on, and closes.
    void reject() override;

  protected:
    /// One variation: its control id and its step id (0 for the current result).
    struct Variation {
        int control;
        int32_t step;
    };

    /// `help_context` for the Help button.
    CComCorrectDlg(platform::MessageTarget* view, uint32_t help_context, QWidget* parent);

    /// Makes a variation button of the given size for `variation`, kept in render order.
    CComPreviewButton* AddVariation(const Variation& variation, QSize size, QWidget* parent);
    /// The level group, the Preview check box and the button column, laid out by the
    /// subclass; made by the base so that every dialog has the same ones.
    QGroupBox* MakeLevelGroup();
    QWidget* MakeButtonColumn();
    /// Opens on the active document's selected picture: the working copy, the thumbnail
    /// source fitted to `thumbnail_control`, and the variations at the slider's level. The
    /// keyboard goes through the variations, the slider, `check` (when given), Preview and
    /// the button column.
    void Prepare(int thumbnail_control, QWidget* check = nullptr);
    /// A new thumbnail source fitted to a variation from the working copy's image.
    void RebuildThumbnail(int control);
    /// Shows the list on the thumbnail source with one more step per variation.
    void RenderThumbnails(int32_t level);
    /// Changes the picture for a preview (list applied, not committed).
    void ApplyForPreview() { apply(false, true); }
    /// The picture put back from the working copy; the pending step is discarded.
    void RestoreCorrectedObject();
    /// Whether corrections start from a monochrome copy (Color Tone's Similar Color).
    virtual bool Monochrome() const { return false; }
    bool PreviewOn() const;

    dDirectImagePtr thumbnail_;

  private:
    /// The list applied (`apply`) and the pending step committed (`commit`); with an empty
    /// list the picture is put back instead (nothing for a monochrome list).
    void apply(bool commit, bool apply);
    /// The list applied to the working copy's image becomes the picture's image, reported
    /// as one more action of the pending step; false with the message when it fails.
    bool apply_corrections(bool commit, bool apply);
    void message(const char* text);

    platform::MessageTarget* view_;
    CComImage* target_ = nullptr;
    std::unique_ptr<CComImage> copy_;
    CorrectStepList steps_;
    std::vector<std::pair<Variation, CComPreviewButton*>> variations_;
    std::map<int, CComPreviewButton*> by_control_;
    QSlider* slider_ = nullptr;
    QCheckBox* preview_ = nullptr;
    std::vector<QPushButton*> column_;
    QPushButton* reset_ = nullptr;
    uint32_t help_context_;
    std::function<void(const QString&)> message_box_;
};
