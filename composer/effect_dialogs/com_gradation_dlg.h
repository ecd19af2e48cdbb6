#pragma once
// The Gradation dialog: makes gradient textures. The user picks one of six shapes, two
// colours (swatches, or red, green and blue by slider and field), an angle (linear shapes,
// also by the angle dial) or a number of waves, and whether the two colours swap roles,
// and sees the gradient in a large preview. Typed values and dragged sliders reach the
// preview 600 ms after the last change (timers 400 components, 401 number, 402 angle);
// released sliders, key steps, shape buttons and the swap toggle at once.
//
// Mode 0 is the stand-alone tool (Tool > Gradation: Save, Load, Close, Help); mode 1 the
// colour page's chooser, whose caller takes `CreateTexture` after OK. Both save and load
// gradation files, and the choice is kept in the settings when the dialog closes.

#include <QDialog>
#include <QSpinBox>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "composer/effect_dialogs/dial_hosts.h"
#include "composer/effect_dialogs/gradation_choice.h"
#include "platform/messages/message_bus.h"

class CComAngleDial;
class CComColorSwapToggle;
class CComEffectPreview;
class CComTexture;
class CComTipColorButton;
class QLabel;
class QMouseEvent;
class QPushButton;
class QSlider;
class QToolButton;
class RangeSpinBox;
class dDirectImage;
namespace platform {
class WindowTimers;
}

/// The angle or number field of the Gradation dialog: its range follows the shape, and for
/// angles a step down from 0 wraps to 359 and up from 359 to 0.
class CComGradationValueBox : public QSpinBox {
  public:
    explicit CComGradationValueBox(QWidget* parent = nullptr);
    /// The range the field's value must keep; `wrap` for angles.
    void SetLimits(int low, int high, bool wrap);
    /// The typed value; false when it is no integer.
    bool Read(int& value) const;
    int Low() const { return low_; }
    int High() const { return high_; }
    void stepBy(int steps) override;

  protected:
    StepEnabled stepEnabled() const override;

  private:
    int low_ = 0;
    int high_ = 359;
    bool wrap_ = true;
};

class CComGradationDlg : public QDialog, public platform::MessageTarget, public AngleDialHost {
  public:
    static constexpr uint32_t kTemplateId = 140;
    enum Timer : uint32_t { kComponentTimer = 400, kNumberTimer = 401, kAngleTimer = 402 };
    static constexpr uint32_t kDelay = 600;

    /// `mode` 0 stand-alone, 1 chooser. Reads the settings and shows them.
    explicit CComGradationDlg(int mode, QWidget* parent = nullptr);
    ~CComGradationDlg() override;

    /// The gradient as shown, as a new texture the caller owns; null for a bad type.
    std::unique_ptr<CComTexture> CreateTexture() const;
    /// The angle dial was turned: the angle field follows and applies after the pause.
    void OnDialAngle(int32_t angle) override;
    /// Shows shape `type` (1..6) with its controls.
    void SetType(int32_t type);
    /// Runs the timer's action at once (what the timer does when it fires).
    void OnTimer(uint32_t id);
    /// Writes the current gradient to a file the user chooses.
    void OnSave();
    /// Reads a gradient from a file the user chooses.
    void OnLoad();
    /// Stores the choice as the dialog closes.
    void done(int result) override;

    /// How files are chosen: `load` tells Load from Save, `preview` carries the open
    /// dialog's preview switch in and out. A file dialog unless replaced.
    using FileChooser = std::function<std::optional<std::string>(bool load, bool& preview)>;
    void SetFileChooser(FileChooser choose) { choose_file_ = std::move(choose); }
    /// How the dialog tells the user something (a message box unless replaced).
    void SetMessageSink(std::function<void(const QString&)> sink) { message_ = std::move(sink); }

    const GradationChoice& GetChoice() const { return choice_; }
    int GetMode() const { return mode_; }
    bool IsInitialised() const { return initialised_; }
    bool IsTimerRunning(uint32_t id) const;
    const dDirectImage* GetPreviewImage() const { return preview_image_; }

    CComTipColorButton* GetColorButton(int which) const {
        return which == 1 ? group1_.button : group2_.button;
    }
    /// Red, green, blue field and slider of colour `which` (1 or 2), channel 0..2.
    RangeSpinBox* GetComponentField(int which, int channel) const;
    QSlider* GetComponentSlider(int which, int channel) const;
    QToolButton* GetShapeButton(int32_t type) const { return shapes_[size_t(type - 1)]; }
    CComColorSwapToggle* GetSwapToggle() const { return toggle_; }
    CComAngleDial* GetAngleDial() const { return dial_; }
    CComGradationValueBox* GetValueField() const { return value_; }
    QLabel* GetValueLabel() const { return value_label_; }
    QSlider* GetNumberSlider() const { return number_slider_; }
    QPushButton* GetOkButton() const { return ok_; }
    QPushButton* GetCancelButton() const { return cancel_; }
    QPushButton* GetSaveButton() const { return save_; }
    QPushButton* GetLoadButton() const { return load_; }
    QPushButton* GetHelpButton() const { return help_; }
    /// Whether colour group `which` (1 or 2) is shown.
    bool IsColorGroupVisible(int which) const;

  protected:
    /// Presses, moves and releases that reach the dialog itself steer the angle dial, so a
    /// drag begun beside the dial turns it as well.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    struct ColourGroup {
        CComTipColorButton* button = nullptr;
        std::array<RangeSpinBox*, 3> fields{};
        std::array<QSlider*, 3> sliders{};
        std::array<QLabel*, 3> labels{};
        QWidget* box = nullptr;
    };

    void build();
    void build_group(ColourGroup& group, int which);
    void make_preview();
    void render();
    void show_members();
    void show_type_controls();
    void show_value();
    void show_components(int which, uint32_t colour);
    /// Reads every field as the dialog's data exchange does; false (told) on a bad value.
    bool read_fields(std::array<int, 6>& components, int& value);
    void component_slider_moved(int which, int channel, int position);
    void component_field_changed(int which, int channel);
    void number_slider_moved(int position);
    void value_changed();
    void value_stepped(int from, int to);
    void colour_picked();
    void swap_toggled(bool reversed);
    void start_timer(uint32_t id);
    void kill_timer(uint32_t id);
    void tell(const QString& text);
    void forward_mouse(QMouseEvent* event);

    int mode_;
    GradationChoice choice_;
    bool initialised_ = false;
    /// Set while the dialog writes its own controls, whose handlers then keep still.
    bool writing_ = false;
    ColourGroup group1_;
    ColourGroup group2_;
    std::array<QToolButton*, 6> shapes_{};
    CComColorSwapToggle* toggle_ = nullptr;
    CComAngleDial* dial_ = nullptr;
    CComGradationValueBox* value_ = nullptr;
    QLabel* value_label_ = nullptr;
    QSlider* number_slider_ = nullptr;
    CComEffectPreview* preview_ = nullptr;
    /// Owned by the preview control; the dialog renders into it.
    dDirectImage* preview_image_ = nullptr;
    std::array<std::unique_ptr<CComTexture>, 6> textures_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* help_ = nullptr;
    platform::WindowTimers* timers_ = nullptr;
    FileChooser choose_file_;
    std::function<void(const QString&)> message_;
};

/// Runs the dialog as the colour page's chooser: the new gradient after OK, else null.
std::unique_ptr<CComTexture> ChooseGradation(QWidget* parent);
/// Makes the dialog reachable: the colour page's "Other Gradations..." and the frame's
/// Tool > Gradation command (`frame` may be null when only the page is wanted).
namespace platform {
class CCmdTarget;
}
void RegisterGradationDialog(platform::CCmdTarget* frame);
