#pragma once
// The Paint Tool bar: the seventeen paint tools, the brush size window, the transparency of
// what is painted and the colour tolerance of the fills. It owns the paint settings between
// strokes (the canvas's paint engine reads them at every press) and puts the canvas into
// paint mode while a tool is chosen and the document can be painted; hiding the bar leaves
// the mode. Its values are kept in the settings section "Paint Tool Dialog".

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

#include "composer/paint/paint_settings.h"
#include "platform/messages/message_bus.h"

class CComPaintSizeWnd;
class QLabel;
class QSlider;
class QSpinBox;
class QToolButton;

class CComPaintToolBar : public QWidget, public platform::MessageTarget {
  public:
    static constexpr const char* kSection = "Paint Tool Dialog";

    /// Reads the settings and sets up the controls.
    explicit CComPaintToolBar(QWidget* parent = nullptr);
    /// Writes the settings back.
    ~CComPaintToolBar() override;

    /// Where the tool mode goes: the main window's canvas view.
    using ViewSource = std::function<platform::MessageTarget*()>;
    void SetActiveViewSource(ViewSource source) { active_view_ = std::move(source); }

    /// The bar's part of a press's settings (type, tip, transparency, tolerance) and the
    /// kind of the press.
    ComPaintKind GetPaintSettings(CComPaintSettings& settings) const;
    /// A tool button's command: the checked tool's button unchecks it and leaves paint mode;
    /// another tool is chosen and, when the document can be painted, paint mode entered.
    void OnToolButton(uint32_t button);
    /// The idle update: with a paintable document the controls follow the tool and a chosen
    /// tool keeps the canvas in paint mode; otherwise everything is disabled.
    void OnUpdateControls();
    /// Whether the active document can be painted: nothing or one picture selected.
    static bool CanPaint();

    uint32_t GetPaintType() const { return type_; }
    int32_t GetTransparency() const { return transparency_; }
    int32_t GetTolerance() const { return tolerance_; }
    QToolButton* GetToolButton(uint32_t button) const;
    CComPaintSizeWnd* GetSizeWnd() const { return size_wnd_; }
    QSlider* GetTransparencySlider() const { return transparency_slider_; }
    QSpinBox* GetTransparencyEdit() const { return transparency_edit_; }
    QSlider* GetToleranceSlider() const { return tolerance_slider_; }
    QSpinBox* GetToleranceEdit() const { return tolerance_edit_; }
    void SaveState() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QWidget* build_tools();
    QWidget* build_values();
    void set_paint_mode(bool enter) const;
    /// Enables the transparency and tolerance groups as the tool uses them.
    void enable_values(uint32_t type);
    void enable_tools(bool enable);
    /// Checks the button of the type only.
    void check_type(uint32_t type);
    void read_settings();

    bool created_ = false;
    uint32_t type_ = kPaintNone;
    int32_t transparency_ = 0;
    int32_t tolerance_ = 35;
    std::array<QToolButton*, kPaintTypeCount> buttons_ = {}; ///< by type, [0] unused
    CComPaintSizeWnd* size_wnd_ = nullptr;
    QSlider* transparency_slider_ = nullptr;
    QSpinBox* transparency_edit_ = nullptr;
    QSlider* tolerance_slider_ = nullptr;
    QSpinBox* tolerance_edit_ = nullptr;
    QList<QWidget*> transparency_controls_;
    QList<QWidget*> tolerance_controls_;
    ViewSource active_view_;
};
