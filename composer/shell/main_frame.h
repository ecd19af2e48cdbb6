#pragma once
// The composer's main window. It builds the two toolbars, the menus, the status bar with the
// progress gauge and the places of the docking and floating bars, draws the progress of long
// operations and cancels them on Escape (WM_COM_PROGRESS), keeps at most one of the tool
// panes (Paint, Crop, Red Eyes, Cross) open (WM_COM_SHOWTOOLPANE), and keeps its placement
// and the bars' layout in the settings.
//
// The bars themselves are built elsewhere and plugged into their places with `PlugBar`;
// a place without a bar simply does nothing when it is shown or hidden.

#include <QMainWindow>

#include <functional>
#include <string>
#include <vector>

#include "composer/shell/escape_poll.h"
#include "platform/commands/command_actions.h"
#include "platform/commands/command_router.h"
#include "platform/messages/message_bus.h"
#include "platform/settings/window_placement.h"

class QDockWidget;
class QLabel;
class QMenu;
class QProgressBar;
class QToolBar;

/// The bars that the frame hosts.
enum class FrameBar : int {
    ColorPalette,
    PaintTool,
    EffectPalette,
    RedEyes,
    CropTool,
    Gallery,
    ObjectStack,
};
inline constexpr int kFrameBarCount = 7;

class CMainFrame : public QMainWindow, public platform::MessageTarget, public platform::CCmdTarget {
  public:
    /// The frame routes its menu and toolbar commands through `router`, which outlives it.
    explicit CMainFrame(platform::CommandRouter& router, QWidget* parent = nullptr);
    ~CMainFrame() override;

    /// Builds menus, toolbars, the status bar, the gauge and the bar places, then restores
    /// the stored placement and layout. Makes itself the program's main window.
    bool OnCreate();

    /// Puts `contents` into the place of a bar (the frame owns it from then on). The gallery
    /// docks left and the object stack right; the five tool bars start hidden, docked side by
    /// side below the canvas. Bars are plugged in before `OnCreate`, which then restores
    /// the stored layout over these defaults. Returns the bar's window.
    QDockWidget* PlugBar(FrameBar bar, QWidget* contents, const QString& title);
    QDockWidget* GetBar(FrameBar bar) const { return bars_[int(bar)]; }
    /// How the modeless Cross dialog is made the first time it is asked for.
    void SetCrossDialogFactory(std::function<QWidget*(QWidget* parent)> factory);
    QWidget* GetCrossDialog() const { return cross_; }

    bool IsPaintBarVisible() const { return is_shown(FrameBar::PaintTool); }
    bool IsEffectPaletteVisible() const { return is_shown(FrameBar::EffectPalette); }
    bool IsRedEyesBarVisible() const { return is_shown(FrameBar::RedEyes); }
    bool IsCropBarVisible() const { return is_shown(FrameBar::CropTool); }
    bool IsColorPaletteVisible() const { return is_shown(FrameBar::ColorPalette); }

    /// Enables or disables the standard toolbar, the Effect Palette, the Object Stack and the
    /// gallery together; New, Open, Save, Save As and Preferences follow the state.
    void EnableBars(bool enable);
    bool BarsEnabled() const { return bars_enabled_; }

    /// Restores the stored placement, kept on the screen with its frame, and the bars'
    /// layout.
    void LoadWindowPlacement();
    void SaveWindowPlacement();
    /// On a first start (no stored placement), sizes the window so that its central widget
    /// gets `central` within the screen's available area, and centres it there.
    void FitFirstWindow(const QSize& central);

    /// The window that hears of a user cancel (WM_COM_PROGRESS 3); the sender clears it
    /// before it goes away.
    void SetProgressTarget(platform::MessageTarget* target) { progress_target_ = target; }
    platform::MessageTarget* GetProgressTarget() const { return progress_target_; }
    QProgressBar* GetGauge() const { return gauge_; }
    int GetLastPercent() const { return last_percent_; }
    /// The text of the status bar's first pane (the message pane).
    QString GetStatusText() const;
    /// Writes the message pane, in place of any prompt the status bar shows.
    void SetStatusText(const QString& text);
    /// The text of status pane `index`: 0 the message pane, 1 and 2 the fixed panes.
    void SetPaneText(int index, const QString& text);
    QLabel* GetStatusPane(int index) const {
        return index == 1 || index == 2 ? fixed_panes_[index - 1] : status_pane_;
    }

    /// The File menu's recent-file entries, newest first.
    void SetRecentFiles(const std::vector<std::string>& paths);
    /// Shows a message to the user; tests replace it.
    void SetMessageBox(std::function<void(const QString&)> show) { message_box_ = std::move(show); }
    void ShowMessage(const QString& text) const { message_box_(text); }
    /// Asks the program whether the window may close (the document may be saved first).
    void SetCloseCheck(std::function<bool()> check) { close_check_ = std::move(check); }

    platform::CommandActions& Actions() { return *actions_; }
    QToolBar* StandardToolBar() const { return standard_bar_; }
    QToolBar* ImageToolBar() const { return image_bar_; }
    /// The window title: the document's title and the program's.
    void UpdateTitle(const std::string& document_title);
    /// Whether the document has unsaved changes: the title marks them, checked in each idle
    /// pass.
    void SetModifiedSource(std::function<bool()> modified);

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    /// Brings the bars restored floating in front of the window (they were mapped first).
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void build_menus();
    void build_toolbars();
    void build_status_bar();
    void bind_commands();
    QAction* add_command(QMenu* menu, uint32_t id, const QString& text);

    platform::LRESULT OnProgress(platform::WPARAM kind, platform::LPARAM lParam);
    platform::LRESULT OnShowToolPane(platform::WPARAM pane);
    void OnHelp();
    /// Opens a help page; tells the user when there is none or it cannot be shown.
    void show_help(uint32_t data, uint32_t command);
    void OnStartAnimator();
    platform::LRESULT relay(FrameBar bar, uint32_t message, platform::WPARAM wParam,
                            platform::LPARAM lParam);

    bool is_shown(FrameBar bar) const;
    void show_bar(FrameBar bar, bool show);
    /// Shows a hidden bar or hides a shown one; true when it is shown now.
    bool toggle_bar(FrameBar bar);
    void toggle_widget(QWidget* widget);
    void hide_cross();
    void draw_gauge(int percent);
    /// Marks the title as modified or not, only when that changes.
    void update_modified_mark();
    /// The title bar and borders a window manager puts round the window: the real ones once
    /// the window has been shown, else the style's title bar height and a thin border.
    QMargins frame_margins() const;

    platform::CommandRouter& router_;
    platform::CommandActions* actions_;
    QDockWidget* bars_[kFrameBarCount] = {};
    QWidget* cross_ = nullptr;
    std::function<QWidget*(QWidget*)> cross_factory_;
    bool bars_enabled_ = true;
    QProgressBar* gauge_ = nullptr;
    QLabel* status_pane_ = nullptr;
    QLabel* fixed_panes_[2] = {};
    int last_percent_ = 0;
    /// The user stopped the last run: its done report keeps "Stop progress by user.".
    bool stopped_by_user_ = false;
    platform::MessageTarget* progress_target_ = nullptr;
    EscapePoll escape_poll_;
    QToolBar* standard_bar_ = nullptr;
    QToolBar* image_bar_ = nullptr;
    QMenu* file_menu_ = nullptr;
    QAction* recent_marker_ = nullptr;
    std::vector<QAction*> recent_actions_;
    /// Positions of the last placement read or written, kept for the next write.
    platform::WindowPlacement placement_;
    bool placement_restored_ = false;
    std::function<void(const QString&)> message_box_;
    std::function<bool()> close_check_;
    std::function<bool()> modified_;
};
