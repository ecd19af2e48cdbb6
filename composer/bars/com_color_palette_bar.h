#pragma once
// The Color Palette bar: the composer's foreground and background painting colours as two
// swatches, the screen eyedropper, a fold button that shows or hides the colour grid
// (a `CComColorView`) and "Other Colors..." that adds a colour of the user's choice to the
// grid. The colours and the fold state live in the settings section "Color Palette".

#include <QWidget>

#include "composer/bars/com_eyedropper.h"
#include "composer/widgets/com_color_view.h"
#include "platform/messages/message_bus.h"

class CComColorButton;
class QLabel;
class QToolButton;
class QPushButton;

class CComColorPaletteBar : public QWidget, public platform::MessageTarget {
  public:
    static constexpr const char* kSection = "Color Palette";

    /// Reads the colours and the fold state.
    explicit CComColorPaletteBar(QWidget* parent = nullptr);
    /// Writes the colours and the fold state back.
    ~CComColorPaletteBar() override;

    COLORREF GetForegroundColor() const;
    COLORREF GetBackgroundColor() const;
    void GetColors(COLORREF& foreground, COLORREF& background) const;
    /// Gives the swatch the colour when `force` is set or the colour differs.
    void SetForegroundColor(COLORREF color, bool force = false);
    void SetBackgroundColor(COLORREF color, bool force = false);

    bool IsOpen() const { return open_; }
    /// Shows or hides the colour grid.
    void OnTogglePalette();
    /// Runs the eyedropper; the R, G, B values show while it runs.
    void OnEyedropper();
    bool IsEyedropperActive() const { return eyedropper_active_; }
    /// The button that holds the mouse while the eyedropper runs.
    QToolButton* GetEyedropperButton() const { return eyedropper_; }
    /// Replaces how the eyedropper reads the screen (tests).
    void SetEyedropperSampler(CComEyedropperWnd::Sampler sampler) { sampler_ = std::move(sampler); }
    /// Asks for a colour on the grid's selected colour and adds it to the grid.
    void OnOtherColors();
    void SaveState() const;

    CComColorView* GetColorView() const { return view_; }
    CComColorButton* GetForegroundButton() const { return foreground_; }
    CComColorButton* GetBackgroundButton() const { return background_; }
    QString GetValueText(int channel) const;

  protected:
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    /// Gives the swatches the colours SaveState stored (black and white before any).
    void LoadColors();
    void apply_open_state();
    void show_values(bool show);
    platform::LRESULT on_eyedropper(COLORREF color, int flags);
    void update_tooltips();

    CComColorView* view_;
    CComColorButton* foreground_;
    CComColorButton* background_;
    QToolButton* eyedropper_;
    QToolButton* fold_;
    QPushButton* other_;
    QWidget* values_;
    QLabel* value_labels_[3] = {};
    bool open_ = false;
    bool eyedropper_active_ = false;
    COLORREF saved_foreground_ = 0;
    COLORREF saved_background_ = 0xFFFFFF;
    CComEyedropperWnd::Sampler sampler_ = SampleScreenColor;
};
