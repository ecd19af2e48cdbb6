#pragma once
// The Red Eyes bar: a click on the selected picture repaints the red pixels around the point
// in the eye colour, each click one undo step. The bar holds the strength of the repaint
// (the effect level), how far the red pixels may differ from the clicked one (the
// tolerance) and the eye colour, kept in the settings section "Red Eyes Dialog". While it is
// shown over a selected picture the canvas is in red-eye mode; hiding the bar leaves it.

#include <QWidget>

#include <cstdint>
#include <functional>

#include "composer/bars/com_eyedropper.h"
#include "composer/res/command_ids.h"
#include "composer/widgets/com_color_view.h"
#include "platform/messages/message_bus.h"

class CComColorButton;
class CComDib;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

class CComRedEyeBar : public QWidget, public platform::MessageTarget {
  public:
    static constexpr const char* kSection = "Red Eyes Dialog";
    /// Help context of the bar (its template id 136 above the dialogs' base).
    static constexpr uint32_t kHelpContext = kHelpContextBase + 136;

    /// Reads the level, the tolerance and the eye colour.
    explicit CComRedEyeBar(QWidget* parent = nullptr);
    /// Writes them back.
    ~CComRedEyeBar() override;

    /// Where the tool mode and the undo steps go: the main window's canvas view.
    using ViewSource = std::function<platform::MessageTarget*()>;
    void SetActiveViewSource(ViewSource source) { active_view_ = std::move(source); }

    /// Repaints the red pixels connected to (x, y) of the object's shown image as one
    /// committed undo step; nothing when the point or the object is unusable.
    void ApplyAtPoint(CComDib* object, int32_t x, int32_t y);

    int GetLevel() const { return level_; }
    int GetTolerance() const { return tolerance_; }
    /// Moves the slider, and with it the value and its edit; clamped to 0..255.
    void SetLevel(int level);
    void SetTolerance(int tolerance);
    COLORREF GetEyeColor() const;
    /// Shows the colour in the R, G and B readouts and, with `update_swatch`, in the swatch.
    void SetEyeColor(COLORREF colour, bool update_swatch);

    /// Enables every control but Close and Help.
    void EnableControls(bool enable);
    /// Puts the canvas into red-eye mode or back to selection; with `notify` the main window
    /// hears that the pane closed.
    void SetRedEyeMode(bool enter, bool notify);
    /// The idle update: with a selected picture the controls are enabled and the canvas is in
    /// red-eye mode, otherwise the controls are disabled.
    void OnUpdateControls();

    /// Runs the screen eyedropper; the colour under the pointer becomes the eye colour and a
    /// cancel brings back the colour from before.
    void OnEyedropper();
    QToolButton* GetEyedropperButton() const { return eyedropper_; }
    /// Replaces how the eyedropper reads the screen (tests).
    void SetEyedropperSampler(CComEyedropperWnd::Sampler sampler) { sampler_ = std::move(sampler); }

    CComColorButton* GetSwatch() const { return swatch_; }
    QSlider* GetLevelSlider() const { return level_slider_; }
    QSpinBox* GetLevelEdit() const { return level_edit_; }
    QSlider* GetToleranceSlider() const { return tolerance_slider_; }
    QSpinBox* GetToleranceEdit() const { return tolerance_edit_; }
    QPushButton* GetCloseButton() const { return close_; }
    QPushButton* GetHelpButton() const { return help_; }
    QString GetValueText(int channel) const;
    void SaveState() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QWidget* build_values(QWidget* parent);
    QWidget* build_eye_colour(QWidget* parent);
    platform::MessageTarget* active_view() const;
    platform::LRESULT on_eyedropper(COLORREF colour, int flags);
    /// The controls that follow whether a picture is selected.
    QList<QWidget*> switched_controls() const;

    bool created_ = false;
    int level_ = 128;
    int tolerance_ = 128;
    /// The eye colour when the eyedropper started, for its cancel.
    CComEyedropperPick pick_{0};
    QSlider* level_slider_ = nullptr;
    QSpinBox* level_edit_ = nullptr;
    QSlider* tolerance_slider_ = nullptr;
    QSpinBox* tolerance_edit_ = nullptr;
    CComColorButton* swatch_ = nullptr;
    QToolButton* eyedropper_ = nullptr;
    QLabel* value_labels_[3] = {};
    QList<QWidget*> labels_;
    QWidget* eye_group_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* help_ = nullptr;
    ViewSource active_view_;
    CComEyedropperWnd::Sampler sampler_ = SampleScreenColor;
};
