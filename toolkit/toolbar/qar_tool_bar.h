#pragma once
// The toolbar of both programs' main windows. It loads its buttons from a toolbar resource
// with the program's pictures, shows a checked command as a pressed button, and reports to
// the main window when a button is held (700 ms without moving), dragged (the pointer
// leaves a 5-pixel neighbourhood of the press) and released. The reports are the messages
// below, sent to the main window with the button's command in wParam and the bar in
// lParam; the button still issues its command as usual.

#include <QPoint>
#include <QTimer>
#include <QToolBar>

#include <cstdint>
#include <vector>

class QToolButton;

/// Reports of a button press to the main window.
inline constexpr uint32_t WM_QAR_TOOLHOLD = 0x700;
inline constexpr uint32_t WM_QAR_TOOLDRAG = 0x701;
inline constexpr uint32_t WM_QAR_TOOLRELEASE = 0x702;

class CQarToolBar : public QToolBar {
  public:
    /// How long a press is held before it counts as a hold, and how far the pointer may move
    /// before a press becomes a drag.
    static constexpr int kHoldMilliseconds = 700;
    static constexpr int kDragDistance = 5;

    explicit CQarToolBar(const QString& title, QWidget* parent = nullptr);

    /// Builds the buttons of resource `id`: one checkable action per command with the
    /// picture ":/icons/<command>.svg", separators for 0. Buttons are the image size plus 7
    /// pixels. False, with no buttons, when the resource is missing or unreadable.
    bool LoadToolBar(uint16_t id);
    /// The action of a command's button; null when the bar has none.
    QAction* GetAction(uint32_t command) const;
    /// The commands in button order, 0 for separators.
    const std::vector<uint32_t>& GetCommands() const { return commands_; }
    /// The command of the button held down now; 0 when none is.
    uint32_t GetPressedCommand() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void press(QToolButton* button, const QPoint& global);
    void move(const QPoint& global);
    void release();
    void hold();
    void notify(uint32_t message, uint32_t command);

    std::vector<uint32_t> commands_;
    std::vector<QAction*> actions_;
    bool pressing_ = false;
    bool moved_ = false;
    uint32_t dragged_command_ = 0;
    uint32_t held_command_ = 0;
    QPoint press_point_;
    QTimer hold_timer_;
};
