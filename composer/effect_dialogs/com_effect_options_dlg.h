#pragma once
// The protocol every effect options dialog follows. On opening the dialog keeps a private
// copy of the selected picture (the backup) and a small copy of its image for the live
// preview. Moving a control refreshes the preview from the small copy only; Preview and OK
// run the effect on the picture itself, always from the backup's image, so runs never stack
// up, each run being one undo action of the document's pending step. OK commits the step,
// Cancel and Reset put the backup back and drop the step. A run is skipped when the picture
// already shows the current parameters.
//
// `CComEffectOptions<Effect>` holds the parameter records of one effect class; a dialog
// derives from it, builds its controls, and calls `BackupObject`, `RefreshPreview` and
// `FinishInit` as it opens.

#include <QDialog>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "composer/effects/effect_table.h"
#include "core/model/geometry.h"
#include "core/model/image_ptr.h"
#include "platform/messages/message_bus.h"

class CComEffectPreview;
class CComImage;
class QHBoxLayout;
class QMouseEvent;
class QPushButton;
class RangeSpinBox;
class kroEffect;

/// The label and the unit (empty for none) of a number of the effect table, translated.
QString EffectParamLabel(const EffectParam& param);
QString EffectParamUnit(const EffectParam& param);

class CComEffectOptionsDlg : public QDialog, public platform::MessageTarget {
  public:
    ~CComEffectOptionsDlg() override;

    int32_t GetEffectId() const { return effect_id_; }
    uint32_t GetTemplateId() const { return template_id_; }
    /// The picture selected when the dialog opened; null without one.
    CComImage* GetSelectedObject() const { return object_; }
    const CComImage* GetBackup() const { return backup_.get(); }
    /// The backup's image reduced to the preview control; null without one.
    const dDirectImage* GetPreviewImage() const { return preview_image_.get(); }
    /// Runs counted since opening or since the picture was last put back.
    int GetAppliedRuns() const { return runs_; }
    bool IsInitialised() const { return initialised_; }
    QPushButton* GetOkButton() const { return ok_; }
    QPushButton* GetPreviewButton() const { return preview_; }
    QPushButton* GetResetButton() const { return reset_; }
    QPushButton* GetHelpButton() const { return help_; }
    /// The field of number `index` of the effect's row in the effect table; null before
    /// the dialog made it.
    RangeSpinBox* GetParamField(int index) const;

    /// Runs the current parameters on the picture unless it already shows them; no commit.
    void OnPreview();
    /// Puts the picture back after runs; the next Preview or OK runs again.
    void OnReset();
    /// Opens the dialog's help topic (0x20000 plus the template id).
    void OnHelp();
    /// Runs the effect when the picture does not show the current parameters, commits the
    /// pending step and closes; stays open when the run fails or is cancelled.
    void accept() override;
    /// Puts the picture back after runs, and closes.
    void reject() override;

    /// One run through `ApplyEffectToObject`: `final` commits the pending step, `changed`
    /// runs the effect (a call with `changed` off only commits). OK stays disabled until
    /// the run reports its end.
    bool RunEffect(bool final, bool changed);
    /// WM_COM_PROGRESS: 2 a run ended, 3 the user cancelled it with Esc.
    platform::LRESULT OnProgress(platform::WPARAM kind);

  protected:
    CComEffectOptionsDlg(int32_t effect_id, uint32_t template_id, QWidget* parent);
    /// A dialog of an effect of the effect table: its id, template and numbers from its row.
    CComEffectOptionsDlg(const EffectInfo& effect, QWidget* parent);

    /// Number `index` of the effect's row.
    const EffectParam& Param(int index) const { return params_[size_t(index)]; }
    /// Names the field that shows number `index`.
    void SetParamField(int index, RangeSpinBox* field);

    /// The parameter records (see `CComEffectOptions`).
    virtual kroEffect& CurrentEffect() = 0;
    virtual bool AppliedMatchesCurrent() const = 0;
    /// last applied = current, before a Preview run.
    virtual void RememberApplied() = 0;
    /// last applied = the record the dialog started from, so that the next run is not
    /// skipped (after Reset or a cancelled run).
    virtual void ForgetApplied() = 0;
    /// Reads the typed values back into the parameters; false after telling the user what
    /// is wrong. Dialogs without typed values have nothing to check.
    virtual bool ReadBack() { return true; }

    /// The preview control that shows the small copy; set before `BackupObject`.
    void SetPreviewControl(CComEffectPreview* preview) { preview_control_ = preview; }
    /// Dialogs whose effect has size-dependent parameters preview at the small copy's scale
    /// and run at full scale.
    void SetScaledPreview(bool scaled) { scaled_ = scaled; }
    /// The picture's top-left to keep: runs pass it to the effect, and restoring moves the
    /// picture back to it (the drop shadow, which grows the picture to the left and up).
    void SetKeptTopLeft(dPoint point);
    /// The dialog's own picker, which receives the mouse presses, moves and releases that
    /// reach the dialog itself.
    void SetForwardedPicker(QWidget* picker) { picker_ = picker; }

    /// Takes the selected picture, its backup and the preview's small copy.
    void BackupObject();
    /// Shows the current parameters on the small copy (`RefreshScaledPreview` first scales
    /// the size-dependent parameters to it).
    void RefreshPreview();
    void RefreshScaledPreview();
    /// The last step of opening: control handlers act from now on.
    void FinishInit() { initialised_ = true; }

    /// The row of OK, Cancel, Preview, Reset and Help, wired to the handlers above.
    QHBoxLayout* MakeButtonRow();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void forward_mouse(QMouseEvent* event);

    int32_t effect_id_;
    uint32_t template_id_;
    std::span<const EffectParam> params_;
    std::vector<RangeSpinBox*> param_fields_;
    CComImage* object_ = nullptr;
    std::unique_ptr<CComImage> backup_;
    dDirectImagePtr preview_image_;
    CComEffectPreview* preview_control_ = nullptr;
    QWidget* picker_ = nullptr;
    bool scaled_ = false;
    bool keeps_top_left_ = false;
    dPoint top_left_{0, 0};
    int runs_ = 0;
    bool initialised_ = false;
    bool cancelled_ = false;
    QPushButton* ok_ = nullptr;
    QPushButton* preview_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* help_ = nullptr;
};

/// The parameter records of a dialog over one effect class: what the controls show, what
/// the last run applied, and what the dialog started from. Records are copied and compared
/// through the class's own assignment and equality (the edited parameters only).
template <class Effect> class CComEffectOptions : public CComEffectOptionsDlg {
  public:
    using EffectClass = Effect;

    const Effect& GetCurrent() const { return current_; }
    const Effect& GetApplied() const { return applied_; }

  protected:
    CComEffectOptions(int32_t effect_id, uint32_t template_id, const Effect& start, QWidget* parent)
        : CComEffectOptionsDlg(effect_id, template_id, parent), current_(start), applied_(start),
          start_(start) {}
    /// The dialog of `Effect`'s row of the effect table.
    CComEffectOptions(const Effect& start, QWidget* parent)
        : CComEffectOptionsDlg(*FindEffectInfoOf(&Effect::runtimeClass), parent), current_(start),
          applied_(start), start_(start) {}

    /// Makes the current record the one the dialog starts from (after reading settings).
    void SetStart(const Effect& start) {
        current_ = start;
        applied_ = start;
        start_ = start;
    }

    kroEffect& CurrentEffect() override { return current_; }
    bool AppliedMatchesCurrent() const override { return applied_ == current_; }
    void RememberApplied() override { applied_ = current_; }
    void ForgetApplied() override { applied_ = start_; }

    Effect current_;

  private:
    Effect applied_;
    Effect start_;
};
