#pragma once
// An options dialog over one integer parameter: the preview, a slider with its field, and
// the protocol's buttons. Bilevel, Posterize and the five colour-temperature corrections
// are such dialogs.

#include <QGridLayout>
#include <QString>

#include <cstdint>

#include "composer/dialogs/com_effect_preview.h"
#include "composer/effect_dialogs/com_effect_options_dlg.h"
#include "composer/effect_dialogs/effect_dialog_layout.h"
#include "composer/effect_dialogs/effect_value_field.h"

template <class Effect> class CComEfValueDlg : public CComEffectOptions<Effect> {
  public:
    EffectValueField* GetField() const { return field_; }
    CComEffectPreview* GetPreview() const { return preview_; }

  protected:
    /// `member` is the parameter of the effect row's only number. `opening` is what the
    /// controls show first (the factory's record with the palette's colours where the effect
    /// has colours); a cancelled run or Reset goes back to the class's own defaults.
    CComEfValueDlg(const QString& caption, int32_t Effect::*member, const Effect& opening,
                   QWidget* parent)
        : CComEffectOptions<Effect>(Effect{}, parent), member_(member) {
        this->setWindowTitle(caption);
        this->current_ = opening;
        preview_ = MakeEffectPreview(this);
        field_ = new EffectValueField(this, this->Param(0));
        this->SetParamField(0, field_->GetField());
        auto* grid = new QGridLayout;
        field_->AddTo(grid, 0);
        grid->setRowStretch(1, 1);
        LayOutEffectDialog(this, preview_, nullptr, grid, this->MakeButtonRow());
        field_->Show(this->current_.*member_);
        field_->SetHandlers([this](int v) { this->current_.*member_ = v; },
                            [this] { this->RefreshPreview(); });
        this->SetPreviewControl(preview_);
        this->BackupObject();
        this->RefreshPreview();
        this->FinishInit();
    }

    bool ReadBack() override { return field_->Check(); }

  private:
    int32_t Effect::*member_;
    CComEffectPreview* preview_ = nullptr;
    EffectValueField* field_ = nullptr;
};
