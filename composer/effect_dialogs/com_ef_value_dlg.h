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

/// The parameter a value dialog edits, with its label, range and slider ticks.
template <class Effect> struct EffectValue {
    int32_t Effect::*member;
    const char* label;
    int low;
    int high;
    int ticks;
};

template <class Effect> class CComEfValueDlg : public CComEffectOptions<Effect> {
  public:
    EffectValueField* GetField() const { return field_; }
    CComEffectPreview* GetPreview() const { return preview_; }

  protected:
    /// `opening` is what the controls show first (the factory's record with the palette's
    /// colours where the effect has colours); a cancelled run or Reset goes back to the
    /// class's own defaults.
    CComEfValueDlg(int32_t effect_id, uint32_t template_id, const QString& caption,
                   EffectValue<Effect> value, const Effect& opening, QWidget* parent)
        : CComEffectOptions<Effect>(effect_id, template_id, Effect{}, parent),
          member_(value.member) {
        this->setWindowTitle(caption);
        this->current_ = opening;
        preview_ = MakeEffectPreview(this);
        field_ = new EffectValueField(this, QObject::tr(value.label), value.low, value.high,
                                      value.ticks);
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
