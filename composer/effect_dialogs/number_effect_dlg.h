#pragma once
// An effect options dialog whose effect takes numbers: the live preview at the left, an
// optional picker beside it, the numbers (and any further controls) at the right, and the
// row of OK, Cancel, Preview, Reset and Help along the bottom. A dialog adds its numbers
// and controls in its constructor and then calls `Open`.

#include <QGridLayout>
#include <QString>

#include <functional>
#include <type_traits>

#include "composer/dialogs/com_effect_preview.h"
#include "composer/effect_dialogs/com_effect_options_dlg.h"
#include "composer/effect_dialogs/effect_dialog_layout.h"
#include "composer/effect_dialogs/effect_dialog_registry.h"
#include "composer/effect_dialogs/effect_number_rows.h"
#include "composer/effect_dialogs/run_effect_dialog.h"

/// The preview control's size and a picker's size, in pixels.
inline constexpr int kEffectPreviewWidth = 105;
inline constexpr int kEffectPreviewHeight = 122;
inline constexpr int kEffectPickerWidth = 210;
inline constexpr int kEffectPickerHeight = 244;

template <class Effect> class CComNumberEffectDlg : public CComEffectOptions<Effect> {
  public:
    CComEffectPreview* GetPreview() const { return preview_; }
    EffectNumberRows& GetNumbers() const { return *numbers_; }
    /// How the user is told of a refused number (a message box unless replaced).
    void SetMessageSink(std::function<void(const QString&)> sink) {
        numbers_->SetMessageSink(std::move(sink));
    }

  protected:
    /// Starts from the effect's defaults. `scaled`: the effect has size-dependent parameters,
    /// so the preview shows them at the small copy's scale.
    CComNumberEffectDlg(int32_t effect_id, uint32_t template_id, const QString& caption,
                        bool scaled, QWidget* parent)
        : CComEffectOptions<Effect>(effect_id, template_id, Effect{}, parent), scaled_(scaled) {
        this->setWindowTitle(caption);
        preview_ = new CComEffectPreview(this);
        preview_->setFixedSize(kEffectPreviewWidth, kEffectPreviewHeight);
        this->SetPreviewControl(preview_);
        this->SetScaledPreview(scaled);
        numbers_ = new EffectNumberRows(
            this, [this] { return this->IsInitialised(); }, [this] { Refresh(); });
        controls_ = new QGridLayout;
    }

    /// Adds a number whose parameter is the position itself (`field` points at a member of
    /// the effect or of its base).
    template <class Member>
    int AddNumber(const QString& label, int low, int high, int ticks, Member field,
                  const QString& unit = {}) {
        using Value = std::remove_reference_t<decltype(this->current_.*field)>;
        return numbers_->Add(
            {label, low, high, ticks, [this, field] { return int(this->current_.*field); },
             [this, field](int value) { this->current_.*field = Value(value); }, unit});
    }

    /// Redraws the preview from the current parameters.
    void Refresh() {
        if (scaled_)
            this->RefreshScaledPreview();
        else
            this->RefreshPreview();
    }

    bool ReadBack() override { return numbers_->ReadBack(); }

    /// The steps of opening: lays the dialog out with `picker` beside the preview, shows
    /// the numbers, takes the backup, shows the first preview, lets `start_picker` place the
    /// picker, and from then on lets the controls act.
    void Open(QWidget* picker = nullptr, const std::function<void()>& start_picker = {}) {
        numbers_->LayOut(controls_, controls_->rowCount());
        controls_->setRowStretch(controls_->rowCount(), 1);
        LayOutEffectDialog(this, preview_, picker, controls_, this->MakeButtonRow());
        numbers_->Show();
        this->SetForwardedPicker(picker);
        this->BackupObject();
        Refresh();
        if (start_picker) start_picker();
        this->FinishInit();
    }

    /// The right-hand column; rows added before `Open` come above the numbers.
    QGridLayout* controls_ = nullptr;

  private:
    bool scaled_;
    CComEffectPreview* preview_ = nullptr;
    EffectNumberRows* numbers_ = nullptr;
};

/// Makes `Dialog` the options dialog of a template: it runs modally over the given parent and
/// answers 1 for OK and 2 for Cancel.
template <class Dialog> void RegisterModalEffectDialog(int32_t dialog_template) {
    RegisterEffectDialog(dialog_template, EffectDialogRunnerOf<Dialog>());
}
