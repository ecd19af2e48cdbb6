#pragma once
// An effect options dialog whose effect takes numbers: the live preview at the left, an
// optional picker beside it, the numbers (and any further controls) at the right, and the
// row of OK, Cancel, Preview, Reset and Help along the bottom. A dialog adds its numbers
// (label, range and slider from its effect's row of the effect table) and controls in its
// constructor and then calls `Open`.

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
    CComNumberEffectDlg(const QString& caption, bool scaled, QWidget* parent)
        : CComEffectOptions<Effect>(Effect{}, parent), scaled_(scaled) {
        this->setWindowTitle(caption);
        preview_ = new CComEffectPreview(this);
        preview_->setFixedSize(kEffectPreviewWidth, kEffectPreviewHeight);
        this->SetPreviewControl(preview_);
        this->SetScaledPreview(scaled);
        numbers_ = new EffectNumberRows(
            this, [this] { return this->IsInitialised(); }, [this] { Refresh(); });
        controls_ = new QGridLayout;
    }

    /// Adds number `param` of the effect's row: `position` gives the position that shows
    /// the current parameter, `store` stores the parameter of a position.
    int AddNumber(int param, std::function<int()> position, std::function<void(int)> store) {
        const EffectParam& number = this->Param(param);
        const int row =
            numbers_->Add({EffectParamLabel(number), number.low, number.high, number.ticks,
                           std::move(position), std::move(store), EffectParamUnit(number)});
        this->SetParamField(param, numbers_->Field(row));
        return row;
    }

    /// Adds number `param` of the effect's row, whose parameter is the position itself
    /// (`field` points at a member of the effect or of its base).
    template <class Member> int AddNumber(int param, Member field) {
        using Value = std::remove_reference_t<decltype(this->current_.*field)>;
        return AddNumber(
            param, [this, field] { return int(this->current_.*field); },
            [this, field](int value) { this->current_.*field = Value(value); });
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
