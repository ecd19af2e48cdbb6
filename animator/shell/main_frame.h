#pragma once
// The animator's main window: the animations in a multi-document area, the standard and
// play toolbars (the play toolbar with its frame slider), the properties bar, and the status
// bar with the count and total time of the active animation's images. It keeps its
// placement and its bars' layout in the settings and shows the byte count after a save.

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/commands/command_actions.h"
#include "platform/commands/command_router.h"
#include "platform/messages/message_bus.h"

class CAnmDoc;
class CAnmPropertiesBar;
class CAnmView;
class CAnmWindowPlacement;
class CQarToolBar;
class QDockWidget;
class QLabel;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSlider;

/// What the idle update of the frame needs of the active animation.
struct AnmActiveAnimation {
    CAnmDoc* doc = nullptr;
    CAnmView* view = nullptr;
};

/// The text of the status bar's total pane; empty without a document.
QString TotalImagesText(const CAnmDoc* doc);

class CMainFrame : public QMainWindow, public platform::MessageTarget, public platform::CCmdTarget {
  public:
    CMainFrame(platform::CommandRouter& router, std::function<AnmActiveAnimation()> active,
               QWidget* parent = nullptr);
    ~CMainFrame() override;

    /// Builds menus, toolbars, the properties bar and the status bar and restores the stored
    /// placement. Makes itself the program's main window.
    bool OnCreate();
    /// The frame's part of the idle pass: the total pane, the play slider, the modified
    /// marks and the properties bar (the commands update themselves in the same pass).
    void OnIdle();

    QMdiArea* GetMdiArea() const { return m_mdi; }
    CAnmPropertiesBar* GetPropertiesBar() const { return m_properties; }
    QDockWidget* GetPropertiesDock() const { return m_propertiesDock; }
    CQarToolBar* GetStandardToolBar() const { return m_standard; }
    CQarToolBar* GetPlayToolBar() const { return m_play; }
    QSlider* GetSlider() const { return m_slider; }
    QString GetStatusText() const;
    /// Writes the message pane (the view's picking and tracking texts go here).
    void SetStatusText(const QString& text);
    /// The Window menu's entries for the open animations, as the menu shows them.
    QStringList GetWindowListTexts();
    QString GetTotalText() const;
    platform::CommandActions& Actions() { return *m_actions; }
    void ShowPropertiesBar(bool show);
    /// The frame views' context menu for a popup of `AnmFrameMenu`, its commands routed as
    /// the menu bar's are.
    std::unique_ptr<QMenu> BuildFrameMenu(int popup);
    /// Shows that menu at a screen point until the user chooses or closes it.
    void TrackFrameMenu(int popup, const QPoint& at);
    /// Writes the placement and the bars' layout, with the properties bar hidden, to the
    /// settings.
    void SaveWindowPlacement();
    /// The settings object the placement is kept in; the frame does not own it.
    void SetPlacementStore(CAnmWindowPlacement* store) { m_placementStore = store; }
    /// Shows `paths`, newest first, as the recent files of the File menu before Exit.
    void SetRecentFiles(const std::vector<std::string>& paths);
    /// Shows a failure or a fact to the user; tests replace it.
    void SetMessageBox(std::function<void(const QString&)> show) { m_messageBox = std::move(show); }
    /// Asks the program whether the window may close (documents may be saved first).
    void SetCloseCheck(std::function<bool()> check) { m_closeCheck = std::move(check); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void build_menus();
    bool build_toolbars();
    void build_status_bar();
    void bind_commands();
    QAction* add_command(QMenu* menu, uint32_t id, const QString& text);
    void update_slider(const AnmActiveAnimation& active);
    /// The open animations at the end of the Window menu, the active one checked.
    void fill_window_list();
    /// Marks every animation window whose document holds unsaved changes.
    void update_modified_marks();
    /// The message of a save stays only while its animation is active and unchanged.
    void expire_saved_message();
    void slider_moved(bool released);
    void restore_placement();
    void size_first_window();
    /// Opens help (a context or the contents) or tells why it cannot.
    void show_help(uint32_t data, uint32_t command);
    /// The page F1 opens: the properties bar's while the focus is in it, else the window's.
    uint32_t help_context() const;
    /// Starts a copy drag of the active animation's file; nothing for an unsaved one.
    void drag_file();

    platform::CommandRouter& m_router;
    std::function<AnmActiveAnimation()> m_active;
    platform::CommandActions* m_actions;
    QMdiArea* m_mdi = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    std::vector<QAction*> m_windowActions;
    std::vector<QAction*> m_recentActions;
    CQarToolBar* m_standard = nullptr;
    CQarToolBar* m_play = nullptr;
    QSlider* m_slider = nullptr;
    CAnmPropertiesBar* m_properties = nullptr;
    QDockWidget* m_propertiesDock = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_total = nullptr;
    /// The animation and window whose save the message pane reports; none otherwise.
    CAnmDoc* m_savedDoc = nullptr;
    QPointer<QMdiSubWindow> m_savedWindow;
    std::function<bool()> m_closeCheck;
    std::function<void(const QString&)> m_messageBox;
    CAnmWindowPlacement* m_placementStore = nullptr;
};
