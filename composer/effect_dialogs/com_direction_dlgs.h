#pragma once
// The options dialogs of the effects with a direction: Emboss, Outline, Motion Blur and
// Wind. Each shows the direction dial beside its preview; the dial's direction and the
// distance of its knob from the centre stand for the effect's direction and strength, and
// typed values move the dial as the dial fills the fields. Emboss and Outline choose among
// eight directions and have a colour switch; Motion Blur and Wind take an angle in degrees,
// and Wind adds a density slider whose typed value leaves the slider alone.

#include <QString>

#include <functional>
#include <vector>

#include "composer/effect_dialogs/com_effect_options_dlg.h"
#include "composer/effect_dialogs/dial_hosts.h"
#include "toolkit/effects/filter_effects.h"
#include "toolkit/effects/photo_effects.h"

class CComDirectionDial;
class QGridLayout;
class QLabel;
class QSlider;
class QToolButton;
class RangeSpinBox;

/// What the four dialogs share: the preview, the dial, the typed fields and the way a
/// refused value is told.
template <class Effect> class CComDirectionDlg : public CComEffectOptions<Effect> {
  public:
    CComDirectionDial* GetDial() const { return dial_; }
    /// How the dialog tells the user of a refused value (a message box unless replaced).
    void SetMessageSink(std::function<void(const QString&)> sink) { message_ = std::move(sink); }

  protected:
    CComDirectionDlg(const QString& caption, QWidget* parent);

    /// Lays out the preview, the dial, `fields` and the buttons, takes the picture and
    /// shows the first preview.
    void Open(QGridLayout* fields);
    /// Reads every typed field; false when one is not an integer of its range (told to the
    /// user when `tell`) .
    bool CheckFields(bool tell) const;
    bool ReadBack() override { return CheckFields(true); }
    /// The field of number `param` of the effect's row, which the range check covers.
    RangeSpinBox* AddField(int param);
    /// The label of number `param`, its mnemonic leading to `buddy`.
    QLabel* LabelOf(int param, QWidget* buddy) const;
    /// Sets a field without running its change handler.
    void Show(RangeSpinBox* field, int value);
    /// Runs `handler` when a typed change leaves every field in its range.
    void OnTyped(RangeSpinBox* field, std::function<void(int)> handler);
    bool IsWriting() const { return writing_; }

    CComDirectionDial* dial_ = nullptr;
    std::vector<RangeSpinBox*> fields_;
    bool writing_ = false;

  private:
    void tell(const QString& text) const;

    std::function<void(const QString&)> message_;
};

class CComEfEmbossDlg : public CComDirectionDlg<kroEffectEmboss>, public DirectionStrengthHost {
  public:
    explicit CComEfEmbossDlg(QWidget* parent = nullptr);
    /// The dial's knob: strength (1 at the centre) and direction index.
    void SetDirection(float strength, int32_t index) override;

    RangeSpinBox* GetDirectionField() const { return direction_; }
    RangeSpinBox* GetStrengthField() const { return strength_; }
    QToolButton* GetColorButton() const { return colour_; }

  private:
    RangeSpinBox* direction_;
    RangeSpinBox* strength_;
    QToolButton* colour_;
};

class CComEfEdgeDlg : public CComDirectionDlg<kroEffectEdge>, public DirectionIndexHost {
  public:
    explicit CComEfEdgeDlg(QWidget* parent = nullptr);
    void SetDirection(int32_t index) override;

    RangeSpinBox* GetDirectionField() const { return direction_; }
    QToolButton* GetColorButton() const { return colour_; }

  private:
    RangeSpinBox* direction_;
    QToolButton* colour_;
};

class CComEfMotionBlurDlg : public CComDirectionDlg<kroEffectMotionBlur>,
                            public DirectionAngleHost {
  public:
    explicit CComEfMotionBlurDlg(QWidget* parent = nullptr);
    /// The dial's knob: strength (its distance, at most 1) and angle in degrees.
    void SetDirection(float strength, float angle) override;

    RangeSpinBox* GetDirectionField() const { return direction_; }
    RangeSpinBox* GetStrengthField() const { return strength_; }

  private:
    RangeSpinBox* direction_;
    RangeSpinBox* strength_;
};

class CComEfWindDlg : public CComDirectionDlg<kroEffectWind>, public DirectionAngleHost {
  public:
    explicit CComEfWindDlg(QWidget* parent = nullptr);
    void SetDirection(float strength, float angle) override;

    RangeSpinBox* GetStrengthField() const { return strength_; }
    RangeSpinBox* GetDirectionField() const { return direction_; }
    RangeSpinBox* GetDensityField() const { return density_; }
    QSlider* GetDensitySlider() const { return density_slider_; }

  private:
    RangeSpinBox* strength_;
    RangeSpinBox* direction_;
    RangeSpinBox* density_;
    QSlider* density_slider_;
};

/// Makes the four dialogs the options of their effects.
void RegisterDirectionDialogs();
