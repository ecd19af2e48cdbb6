/*
 * Runs the animator's main window: it builds the menus, toolbars, properties dock and status bar,
 * and ties their commands to the router through one shared CommandActions object. OnCreate does
 * the building and must succeed before the window is used, as the constructor makes no widgets.
 * Which animation is active is asked anew through m_active whenever the slider, the properties
 * bar, a drag or the idle pass needs it. OnIdle then brings the panes, slider and modified marks
 * in line with the answer. The window's place and bar layout are read near the end of OnCreate and
 * stored again on a close request.
 */
#include "animator/shell/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDrag>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include "animator/document/anm_doc.h"
#include "animator/document/anm_frame_views.h"
#include "animator/document/image_frame.h"
#include "animator/res/anm_messages.h"
#include "animator/res/anm_strings.h"
#include "animator/settings/anm_window_placement.h"
#include "animator/settings/window_placement_text.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_command_prompts.h"
#include "animator/shell/anm_properties_bar.h"
#include "animator/views/anm_format.h"
#include "animator/views/anm_player_wnd.h"
#include "animator/views/anm_view.h"
#include "animator/views/child_frame.h"
#include "platform/commands/recent_file_menu.h"
#include "platform/dialogs/floating_bars.h"
#include "platform/help/help_key.h"
#include "platform/help/help_service.h"
#include "platform/idle/idle_updates.h"
#include "platform/messages/main_window.h"
#include "toolkit/toolbar/qar_tool_bar.h"

namespace {

QString frame_text(uint32_t id) {
    return QString::fromStdString(LoadAnmString(id));
}

// One row of a menu table. In the text "&" marks the mnemonic, and a tab parts the label from its
// shortcut; add_command splits the two again.
struct MenuEntry {
    uint32_t id; ///< 0: separator
    const char* text;
};

// Exit must stay the last row: SetRecentFiles takes the last action of this menu as the one to
// insert the recent files before.
constexpr MenuEntry kFileMenu[] = {
    {ID_ANM_FILE_NEW, "&New\tCtrl+N"},
    {ID_ANM_FILE_OPEN, "&Open...\tCtrl+O"},
    {ID_ANM_FILE_CLOSE, "&Close"},
    {ID_ANM_FILE_SAVE, "&Save\tCtrl+S"},
    {ID_ANM_FILE_SAVE_AS, "Save &As..."},
    {ID_ANM_SAVE_FRAME, "Sa&ve Frame..."},
    {0, nullptr},
    {ID_ANM_WIZARD, "Animation &Wizard..."},
    {ID_ANM_OPEN_SAMPLE, "Open Sa&mple File..."},
    {0, nullptr},
    {ID_ANM_PREFERENCES, "&Preferences..."},
    {0, nullptr},
    {ID_ANM_EXIT, "E&xit\tCtrl+Q"},
};
// These rows also label the frame context menu. A command in one of the kFrameMenu tables needs a
// row here or in the File, View or Play table, or its entry there has no text.
constexpr MenuEntry kEditMenu[] = {
    {ID_ANM_UNDO, "&Undo\tCtrl+Z"},
    {ID_ANM_REDO, "&Redo\tCtrl+Y"},
    {0, nullptr},
    {ID_ANM_CUT, "Cu&t\tCtrl+X"},
    {ID_ANM_COPY, "&Copy\tCtrl+C"},
    {ID_ANM_PASTE, "&Paste\tCtrl+V"},
    {ID_ANM_DELETE, "&Delete\tDelete"},
    {ID_ANM_DUPLICATE, "D&uplicate"},
    {0, nullptr},
    {ID_ANM_SELECT_ALL, "Select &All\tCtrl+A"},
    {ID_ANM_REVERSE_SELECTION, "Re&verse Selection"},
    {ID_ANM_INVERT_ORDER, "Invert &Frame Order"},
    {0, nullptr},
    {ID_ANM_INSERT_IMAGE, "&Insert Image..."},
    {ID_ANM_TWAIN_ACQUIRE, "Insert Image from &TWAIN Device..."},
    {ID_ANM_INSERT_COMMENTS, "Insert Co&mments"},
    {ID_ANM_ADD_EFFECT, "Add Animation &Effect..."},
    {0, nullptr},
    {ID_ANM_FLIP_VERTICAL, "Flip &Vertically"},
    {ID_ANM_FLIP_HORIZONTAL, "Flip &Horizontally"},
    {ID_ANM_ROTATE_LEFT, "Rotate 90 &Left"},
    {ID_ANM_ROTATE_RIGHT, "Rotate 90 &Right"},
    {ID_ANM_ROTATE_180, "Rotate &180"},
    {0, nullptr},
    {ID_ANM_MOVE_RESIZE, "Move/Resi&ze"},
    {ID_ANM_TOTAL_TIME, "Chan&ge Animation Total Time..."},
    {ID_ANM_CHANGE_PROPERTIES, "C&hange Properties at One Time..."},
};
constexpr MenuEntry kViewMenu[] = {
    {ID_ZOOM_OUT_4, "1/4x"},
    {ID_ZOOM_OUT_3, "1/3x"},
    {ID_ZOOM_OUT_2, "1/2x"},
    {ID_ZOOM_ACTUAL, "&Actual Size"},
    {ID_ZOOM_IN_2, "2x"},
    {ID_ZOOM_IN_3, "3x"},
    {ID_ZOOM_IN_4, "4x"},
    {0, nullptr},
    {ID_FRAME_BY_LIST, "Show Frame as &List"},
    {ID_FRAME_BY_THUMBNAIL, "Show Frame as &Thumbnails"},
    {ID_THUMBNAIL_64, "Thumbnail 64"},
    {ID_THUMBNAIL_80, "Thumbnail 80"},
    {ID_THUMBNAIL_96, "Thumbnail 96"},
    {ID_THUMBNAIL_128, "Thumbnail 128"},
    {0, nullptr},
    {ID_ANM_SHOW_GRID, "Show &Grid"},
    {ID_ANM_SNAP_GRID, "S&nap to Grid"},
    {ID_ANM_SHOW_ACTIVE_ONLY, "Show &Active Image Only"},
    {0, nullptr},
    {ID_ANM_STANDARD_TOOLBAR, "Standard &Toolbar"},
    {ID_ANM_PROPERTIES_BAR, "&Properties Toolbar\tAlt+Return"},
    {ID_ANM_PLAY_TOOLBAR, "P&lay Toolbar"},
    {ID_ANM_STATUS_BAR, "Status &Bar"},
};
constexpr MenuEntry kPlayMenu[] = {
    {ID_ANM_PLAY_START, "&Start"},
    {ID_ANM_PLAY_STOP, "S&top"},
    {0, nullptr},
    {ID_ANM_PLAY_FIRST, "Show &First Frame"},
    {ID_ANM_PLAY_PREVIOUS, "Show &Previous Frame"},
    {ID_ANM_PLAY_NEXT, "Show &Next Frame"},
    {ID_ANM_PLAY_LAST, "Show &Last Frame"},
};
// The open windows are listed below these rows each time the menu is about to show.
constexpr MenuEntry kWindowMenu[] = {
    {ID_ANM_WINDOW_CASCADE, "&Cascade"},
    {ID_ANM_WINDOW_TILE, "&Tile"},
};
constexpr MenuEntry kHelpMenu[] = {
    {ID_ANM_HELP_FINDER, "&Help Topics"},
    {0, nullptr},
    {ID_ANM_ABOUT, "&About Reelwright..."},
};

} // namespace

// Counts image frames only, so other frames add neither to the number nor to the time. Delays are
// in hundredths of a second: three images with a delay of 10 give 3 and 0.3 seconds. Without a
// document the text is empty.
QString TotalImagesText(const CAnmDoc* doc) {
    if (!doc) return {};
    int count = 0;
    double seconds = 0;
    for (const AnmFrame* frame : doc->GetFrames())
        if (frame->IsImage()) {
            ++count;
            seconds += static_cast<const ImageFrame*>(frame)->GetDelay() * 0.01;
        }
    return QString::fromStdString(FormatText(LoadAnmString(IDS_ANM_TOTAL_PANE), count, seconds));
}

// Sets up the command binder, the message box function and the message handlers, but no widgets;
// those wait for OnCreate, which can report failure. The handlers reach for the dock and the
// status pane, so their messages must not arrive before OnCreate has succeeded.
CMainFrame::CMainFrame(platform::CommandRouter& router, std::function<AnmActiveAnimation()> active,
                       QWidget* parent)
    : QMainWindow(parent), m_router(router), m_active(std::move(active)),
      m_actions(new platform::CommandActions(router, this)) {
    setObjectName("AnimatorMainFrame");
    setWindowTitle(frame_text(IDS_ANM_APP_TITLE));
    m_messageBox = [this](const QString& message) {
        QMessageBox::information(this, frame_text(IDS_ANM_APP_TITLE), message);
    };
    on_message(WM_ANM_SHOWPROPERTIESBAR, [this](platform::WPARAM show, platform::LPARAM) {
        // Only the value 1 shows the bar; any other value hides it.
        ShowPropertiesBar(show == 1);
        return platform::LRESULT(1);
    });
    // Dragging the Drag Starter button offers the active animation's file to other programs.
    on_message(WM_QAR_TOOLDRAG, [this](platform::WPARAM command, platform::LPARAM) {
        if (command == ID_ANM_DRAG_STARTER) drag_file();
        return platform::LRESULT(0);
    });
    on_message(WM_ANM_SAVEDBYTES, [this](platform::WPARAM bytes, platform::LPARAM) {
        m_status->setText(
            QString::fromStdString(FormatText(LoadAnmString(IDS_ANM_MSG_SAVED_BYTES), int(bytes))));
        // The document and window the text belongs to are remembered, so that expire_saved_message
        // can take it down once either no longer fits.
        m_savedDoc = m_active().doc;
        m_savedWindow = m_mdi ? m_mdi->currentSubWindow() : nullptr;
        return platform::LRESULT(0);
    });
}

CMainFrame::~CMainFrame() {
    // Hidden while still whole: a properties field that loses the focus as the window goes
    // applies its value to the active animation, which it asks of the frame.
    hide();
    // Cleared only while this frame is the registered one, so that another main window set since
    // then keeps its place.
    if (platform::GetMainWindow() == this) platform::SetMainWindow(nullptr);
}

// The order matters. The dock and status bar must exist before bind_commands, which hands them to
// the toggles, and all bars must exist before restore_placement, as Qt can only restore bars it
// finds. Returns false, with the later steps left undone, when a toolbar does not load.
bool CMainFrame::OnCreate() {
    m_mdi = new QMdiArea(this);
    m_mdi->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(m_mdi);
    build_menus();
    if (!build_toolbars()) return false;
    m_properties = new CAnmPropertiesBar;
    m_propertiesDock = new QDockWidget(m_properties->GetCaption(), this);
    // Qt's saveState and restoreState know a bar by its object name, so changing this one, or
    // those of the two toolbars, would cut it off from a layout stored earlier.
    m_propertiesDock->setObjectName("PropertiesBar");
    m_propertiesDock->setWidget(m_properties);
    // F1 in the floating bar opens the page it shows; docked, the main window's F1 asks it.
    platform::SetHelpContext(m_propertiesDock, [this] { return m_properties->HelpContext(); });
    // The bar's first place is docked and shown beside the animations, where it covers
    // nothing; the user may hide it, float it or move it to the other side, and it comes
    // back as left.
    m_propertiesDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, m_propertiesDock);
    // The bar gets functions instead of pointers, so it asks for the active animation when it
    // needs it and holds none that may have closed since.
    m_properties->SetDocumentSource([this] { return m_active().doc; });
    m_properties->SetViewSource([this] { return m_active().view; });
    build_status_bar();
    bind_commands();
    restore_placement();
    platform::SetMainWindow(this);
    // Registered last, because OnIdle uses the slider, the panes and the dock without checking
    // that they exist.
    platform::OnIdleUpdate(this, [this] { OnIdle(); });
    return true;
}

// Splits the text at the tab: "&Save\tCtrl+S" becomes the label "&Save" and the shortcut Ctrl+S. A
// text without a tab leaves the second part empty and the action gets no shortcut.
QAction* CMainFrame::add_command(QMenu* menu, uint32_t id, const QString& label) {
    auto* action = menu->addAction(label.section('\t', 0, 0));
    if (const QString keys = label.section('\t', 1); !keys.isEmpty())
        action->setShortcut(QKeySequence(keys));
    // The main window shows the prompt in pane 0 while the item is highlighted.
    action->setStatusTip(CommandPrompt(id));
    m_actions->bind(action, id);
    return action;
}

void CMainFrame::build_menus() {
    const auto fill = [this](const QString& title, const auto& entries) {
        QMenu* menu = menuBar()->addMenu(title);
        for (const MenuEntry& entry : entries)
            if (entry.id == 0)
                menu->addSeparator();
            else
                add_command(menu, entry.id, tr(entry.text));
        m_actions->watch_menu(menu);
        return menu;
    };
    // The File and Window menus are kept in members because their contents change later, with the
    // recent files and the open windows.
    m_fileMenu = fill(tr("&File"), kFileMenu);
    fill(tr("&Edit"), kEditMenu);
    fill(tr("&View"), kViewMenu);
    fill(tr("&Play"), kPlayMenu);
    m_windowMenu = fill(tr("&Window"), kWindowMenu);
    // The signal comes before the menu is drawn, so the list shows the windows open at that
    // moment.
    connect(m_windowMenu, &QMenu::aboutToShow, this, [this] { fill_window_list(); });
    fill(tr("&Help"), kHelpMenu);
}

namespace {

// The frame views' context menu: its commands by popup (0 nothing or the attribute frame
// selected, 1 an image frame, 2 a comment frame); 0 separates.
constexpr uint32_t kFrameMenuNone[] = {ID_ANM_PASTE,           0, ID_ANM_INSERT_IMAGE,
                                       ID_ANM_INSERT_COMMENTS, 0, ID_ANM_PROPERTIES_BAR};
constexpr uint32_t kFrameMenuImage[] = {ID_ANM_CUT,
                                        ID_ANM_COPY,
                                        ID_ANM_PASTE,
                                        ID_ANM_DELETE,
                                        ID_ANM_DUPLICATE,
                                        0,
                                        ID_ANM_INSERT_IMAGE,
                                        ID_ANM_INSERT_COMMENTS,
                                        ID_ANM_ADD_EFFECT,
                                        ID_ANM_SAVE_FRAME,
                                        0,
                                        ID_ANM_FLIP_VERTICAL,
                                        ID_ANM_FLIP_HORIZONTAL,
                                        ID_ANM_ROTATE_LEFT,
                                        ID_ANM_ROTATE_RIGHT,
                                        ID_ANM_ROTATE_180,
                                        0,
                                        ID_ANM_CHANGE_PROPERTIES,
                                        ID_ANM_PROPERTIES_BAR};
constexpr uint32_t kFrameMenuComment[] = {ID_ANM_CUT,
                                          ID_ANM_COPY,
                                          ID_ANM_PASTE,
                                          ID_ANM_DELETE,
                                          ID_ANM_DUPLICATE,
                                          0,
                                          ID_ANM_INSERT_IMAGE,
                                          ID_ANM_INSERT_COMMENTS,
                                          0,
                                          ID_ANM_PROPERTIES_BAR};

// N is deduced from the array, so one function searches tables of any length. Null means not
// found; a separator's row holds a null text too, so asking for id 0 looks the same.
template <size_t N> const char* text_in(const MenuEntry (&table)[N], uint32_t id) {
    for (const MenuEntry& entry : table)
        if (entry.id == id) return entry.text;
    return nullptr;
}

/// The menu text of a command, from the menu bar's tables.
const char* menu_text(uint32_t id) {
    // The first table with the command wins. An unlisted command gives an empty text instead of
    // null, so the caller can pass the result straight to tr().
    for (const char* text : {text_in(kFileMenu, id), text_in(kEditMenu, id), text_in(kViewMenu, id),
                             text_in(kPlayMenu, id)})
        if (text) return text;
    return "";
}

} // namespace

// Makes a new menu on each call. The caller owns it although the frame is its parent: a deleted
// QObject leaves its parent's list, so it is not deleted twice. Any popup number other than the
// image and comment ones gets the short menu.
std::unique_ptr<QMenu> CMainFrame::BuildFrameMenu(int popup) {
    auto menu = std::make_unique<QMenu>(this);
    // The shortcut part is cut off before add_command sees the text. The menu bar's action already
    // holds those keys, and Qt treats the same keys on two active actions as ambiguous and
    // triggers neither.
    const auto fill = [&](const auto& ids) {
        for (uint32_t id : ids)
            if (id == 0)
                menu->addSeparator();
            else
                add_command(menu.get(), id, tr(menu_text(id)).section('\t', 0, 0));
    };
    if (popup == kAnmFrameMenuImage)
        fill(kFrameMenuImage);
    else if (popup == kAnmFrameMenuComment)
        fill(kFrameMenuComment);
    else
        fill(kFrameMenuNone);
    m_actions->watch_menu(menu.get());
    return menu;
}

// Rebuilds the list from nothing. A deleted QAction leaves its menu by itself, so the old entries
// vanish while Cascade and Tile stay. With no window open the menu ends there, without a trailing
// separator.
void CMainFrame::fill_window_list() {
    for (QAction* action : m_windowActions)
        delete action;
    m_windowActions.clear();
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList();
    if (windows.isEmpty()) return;
    // The separator is stored with the entries so that the next rebuild removes it too.
    m_windowActions.push_back(m_windowMenu->addSeparator());
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        QString title = window->windowTitle();
        // "[*]" is Qt's placeholder for the modified mark, which Qt fills in on title bars but not
        // in menu texts. Here "anim.gif[*]" becomes "anim.gif*" when modified and "anim.gif" when
        // not.
        title.replace("[*]", window->isWindowModified() ? "*" : "");
        // The first nine windows get a digit as mnemonic: index 0 gives "&1 " before the title and
        // index 8 gives "&9 ". From index 9 on the title stands alone.
        const QString label = i < 9 ? QString("&%1 %2").arg(i + 1).arg(title) : title;
        QAction* action = m_windowMenu->addAction(label);
        action->setCheckable(true);
        action->setChecked(window == m_mdi->currentSubWindow());
        // An entry can outlive its window, since the list is only rebuilt on the next call. The
        // QPointer turns null when the window is deleted, and the entry then does nothing.
        connect(action, &QAction::triggered, this,
                [this, target = QPointer<QMdiSubWindow>(window)] {
                    if (target) m_mdi->setActiveSubWindow(target);
                });
        m_windowActions.push_back(action);
    }
}

// Rebuilds the list first, so the texts are current even if the menu has not been opened since a
// window came or went.
QStringList CMainFrame::GetWindowListTexts() {
    fill_window_list();
    QStringList texts;
    for (QAction* action : m_windowActions)
        if (!action->isSeparator()) texts << action->text();
    return texts;
}

// exec returns only once the menu has closed, so the menu stays alive while the chosen command is
// triggered and is deleted after that.
void CMainFrame::TrackFrameMenu(int popup, const QPoint& at) {
    const std::unique_ptr<QMenu> menu = BuildFrameMenu(popup);
    menu->exec(at);
}

// Both bars are loaded before either is placed, so a failed load returns with no toolbar added to
// the window. The bars are children of the frame, which deletes them in that case as well.
bool CMainFrame::build_toolbars() {
    m_standard = new CQarToolBar(frame_text(IDS_ANM_NORMAL_TOOLBAR), this);
    m_standard->setObjectName("StandardToolBar");
    m_play = new CQarToolBar(frame_text(IDS_ANM_PLAY_TOOLBAR), this);
    m_play->setObjectName("PlayToolBar");
    if (!m_standard->LoadToolBar(128) || !m_play->LoadToolBar(136)) return false;
    for (CQarToolBar* bar : {m_standard, m_play}) {
        addToolBar(Qt::TopToolBarArea, bar);
        for (uint32_t id : bar->GetCommands())
            if (QAction* action = bar->GetAction(id)) {
                action->setStatusTip(CommandPrompt(id));
                m_actions->bind(action, id);
            }
    }
    // The slider stands in the place of its button.
    m_slider = new QSlider(Qt::Horizontal, m_play);
    m_slider->setFixedWidth(160);
    m_slider->setToolTip(tr("Specify the frame"));
    m_slider->setEnabled(false);
    if (QAction* place = m_play->GetAction(ID_ANM_PLAY_SLIDER)) {
        m_play->insertWidget(place, m_slider);
        place->setVisible(false);
    }
    // valueChanged also comes when the value is set by other means than the handle; here only
    // changes made while the user holds the handle count.
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        if (m_slider->isSliderDown()) slider_moved(false);
    });
    // Qt sends actionTriggered before value() has taken the new position. The zero timer puts the
    // reading off until the event loop runs again, when the value is up to date.
    connect(m_slider, &QSlider::actionTriggered, this,
            [this] { QTimer::singleShot(0, this, [this] { slider_moved(true); }); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { slider_moved(true); });
    return true;
}

// The total pane is a permanent widget, which Qt keeps visible during temporary messages; a menu
// prompt therefore covers only the message pane.
void CMainFrame::build_status_bar() {
    // The panes show their texts as written, never as markup.
    m_status = new QLabel(frame_text(IDS_ANM_IDLE_STATUS), this);
    m_status->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_status, 1);
    m_total = new QLabel(this);
    m_total->setTextFormat(Qt::PlainText);
    // The least width is measured from a string in the window's own font, so it follows the font
    // size.
    m_total->setMinimumWidth(fontMetrics().horizontalAdvance(frame_text(IDS_ANM_TOTAL_PANE_WIDTH)));
    statusBar()->addPermanentWidget(m_total);
}

void CMainFrame::bind_commands() {
    // The handlers hold the bare widget pointer, so the widget must exist when this runs and live
    // as long as the handlers. Visibility is read at each call and kept nowhere, so the check mark
    // stays right when a bar is hidden by other means.
    const auto toggle = [this](uint32_t id, QWidget* widget) {
        on_command(id, [widget] { widget->setVisible(!widget->isVisible()); });
        on_update(id, [widget](platform::CCmdUI& ui) { ui.SetCheck(widget->isVisible()); });
    };
    toggle(ID_ANM_STANDARD_TOOLBAR, m_standard);
    toggle(ID_ANM_PLAY_TOOLBAR, m_play);
    toggle(ID_ANM_STATUS_BAR, statusBar());
    // The properties bar has its own handler because ShowPropertiesBar refreshes the fields before
    // the bar appears, which a plain toggle would not do.
    on_command(ID_ANM_PROPERTIES_BAR,
               [this] { ShowPropertiesBar(!m_propertiesDock->isVisible()); });
    on_update(ID_ANM_PROPERTIES_BAR,
              [this](platform::CCmdUI& ui) { ui.SetCheck(m_propertiesDock->isVisible()); });
    on_command(ID_ANM_WINDOW_CASCADE, [this] { m_mdi->cascadeSubWindows(); });
    on_command(ID_ANM_WINDOW_TILE, [this] { m_mdi->tileSubWindows(); });
    on_command(ID_ANM_EXIT, [this] { close(); });
    on_command(ID_ANM_HELP_FINDER, [this] { show_help(0, platform::HELP_FINDER); });
    on_command(ID_ANM_HELP, [this] { show_help(help_context(), platform::HELP_CONTEXT); });
    // F1 asks for the main window's help, or the properties bar's page when the focus is
    // in the bar.
    auto* help = new QAction(this);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    // The action stands in no menu or toolbar; adding it to the window is what makes its shortcut
    // work.
    addAction(help);
    m_actions->bind(help, ID_ANM_HELP);
    // The button works by dragging; a click does nothing.
    on_command(ID_ANM_DRAG_STARTER, [] {});
    // A document without a path has no file to offer, so the button is disabled; drag_file tests
    // the same condition again.
    on_update(ID_ANM_DRAG_STARTER, [this](platform::CCmdUI& ui) {
        const CAnmDoc* doc = m_active().doc;
        ui.Enable(doc && !doc->GetPathName().empty());
    });
}

// Focus on a widget inside the dock selects the properties bar's page. Focus elsewhere, or no
// focus at all, gives the main window's page.
uint32_t CMainFrame::help_context() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && m_propertiesDock->isAncestorOf(focus) ? m_properties->HelpContext()
                                                          : kAnmHelpContextMainFrame;
}

void CMainFrame::show_help(uint32_t data, uint32_t command) {
    platform::HelpService& help = platform::HelpService::instance();
    if (!help.WinHelp(data, command))
        m_messageBox(QString::fromStdString(help.FailureText(data, command)));
}

// Replaces the whole list: the old actions are deleted before the new ones go in, so repeated
// calls do not pile up entries. The menus must have been built.
void CMainFrame::SetRecentFiles(const std::vector<std::string>& paths) {
    for (QAction* action : m_recentActions)
        delete action;
    m_recentActions.clear();
    // The list stands between the separator after Preferences and Exit.
    QAction* exit = m_fileMenu->actions().value(m_fileMenu->actions().size() - 1);
    m_recentActions =
        platform::InsertRecentFileActions(*m_fileMenu, exit, paths, *m_actions, ID_ANM_MRU_FILE1);
    // The entries all share the prompt of the first recent file command.
    for (QAction* action : m_recentActions)
        action->setStatusTip(CommandPrompt(ID_ANM_MRU_FILE1));
}

void CMainFrame::ShowPropertiesBar(bool show) {
    if (show == m_propertiesDock->isVisible()) return;
    // OnIdle leaves a hidden bar alone, so its fields may be out of date and are refreshed before
    // it shows.
    if (show) m_properties->OnUpdateCmdUI();
    m_propertiesDock->setVisible(show);
}

// Runs again and again while the program is idle, so each step only brings a widget in line with
// the present state and can be repeated freely. The total pane and the slider work from one and
// the same answer of m_active.
void CMainFrame::OnIdle() {
    const AnmActiveAnimation active = m_active();
    m_total->setEnabled(active.doc != nullptr);
    m_total->setText(TotalImagesText(active.doc));
    update_slider(active);
    update_modified_marks();
    expire_saved_message();
    if (m_propertiesDock->isVisible()) {
        m_properties->OnUpdateCmdUI();
        m_propertiesDock->setWindowTitle(m_properties->GetCaption());
    }
}

// The cast passes over sub-windows that hold some other widget than a CChildFrame.
void CMainFrame::update_modified_marks() {
    for (QMdiSubWindow* window : m_mdi->subWindowList())
        if (auto* child = dynamic_cast<CChildFrame*>(window->widget())) child->UpdateModified();
}

// The text about saved bytes stays while its window is current and its document unmodified. Once
// it is taken down the document is cleared, so later passes return at once and do not overwrite a
// text set meanwhile.
void CMainFrame::expire_saved_message() {
    if (!m_savedDoc) return;
    // The window is checked first: a closed one took its document with it.
    if (m_savedWindow && m_savedWindow == m_mdi->currentSubWindow() && !m_savedDoc->IsModified())
        return;
    m_savedDoc = nullptr;
    m_savedWindow = nullptr;
    m_status->setText(frame_text(IDS_ANM_IDLE_STATUS));
}

void CMainFrame::update_slider(const AnmActiveAnimation& active) {
    const int count = active.doc ? active.doc->GetImageFrameCount() : 0;
    // Without the block, the range and value set here could come back through valueChanged as if
    // the user had moved the slider.
    const QSignalBlocker block(m_slider);
    if (count <= 0 || !active.view) {
        m_slider->setRange(0, 0);
        m_slider->setValue(0);
        m_slider->setEnabled(false);
        return;
    }
    m_slider->setEnabled(true);
    // Positions are image indexes counted from 0, so five images give the range 0 to 4.
    m_slider->setRange(0, count - 1);
    // While the user holds the handle the value is left alone, or this pass would pull it back to
    // the player's image. A negative index from the player is shown as 0.
    if (!m_slider->isSliderDown())
        m_slider->setValue(std::max(0, active.view->GetPlayer()->GetCurrentImageIndex()));
}

// Playing is stopped first, so that the player does not run on from the image the user picked. The
// image is shown on each call; the selection in the frame view follows only when `released` is
// true.
void CMainFrame::slider_moved(bool released) {
    const AnmActiveAnimation active = m_active();
    if (!active.doc || !active.view) return;
    active.view->StopPlay();
    const int n = m_slider->value();
    active.view->ShowImageFrame(n);
    if (!released) return;
    // The slider counts image frames while the view's rows cover all frames, so the index is
    // turned into a row before anything is selected.
    const int row = active.doc->GetImageFrameRow(n);
    CAnmFrameView* view = active.doc->GetFrameView();
    if (!view || row < 0) return;
    // Every row is deselected first, so that the row of the shown image ends up as the only one
    // selected.
    for (int r = 0; r < active.doc->GetFrameCount(); ++r)
        view->SelectRow(r, false);
    view->SetCaretIndex(row);
    view->SelectRow(row, true);
}

// Offers the file's URL and not the frames in memory, so the receiving program reads the file as
// it was last saved.
void CMainFrame::drag_file() {
    const AnmActiveAnimation active = m_active();
    if (!active.doc || active.doc->GetPathName().empty()) return;
    // Neither object is deleted here: the drag takes ownership of the mime data, and Qt disposes
    // of the drag once it has ended.
    auto* data = new QMimeData;
    data->setUrls(
        {QUrl::fromLocalFile(QString::fromStdString(active.doc->GetPathName().string()))});
    auto* drag = new QDrag(m_standard);
    drag->setMimeData(data);
    if (QAction* button = m_standard->GetAction(ID_ANM_DRAG_STARTER))
        drag->setPixmap(button->icon().pixmap(16, 16));
    drag->exec(Qt::CopyAction);
}

QString CMainFrame::GetStatusText() const {
    return m_status->text();
}

void CMainFrame::SetStatusText(const QString& message) {
    m_status->setText(message);
}

QString CMainFrame::GetTotalText() const {
    return m_total->text();
}

// The bar layout and the window's place are restored independently, so a missing layout does not
// keep the window from its place. A placement text that cannot be read leads to the first-run
// size. Without a store the window stays as it is.
void CMainFrame::restore_placement() {
    if (!m_placementStore) return;
    if (!m_placementStore->bar_state.empty())
        restoreState(QByteArray::fromHex(QByteArray::fromStdString(m_placementStore->bar_state)));
    platform::WindowPlacement placement;
    if (!TextToPlacement(m_placementStore->main_window_placement, placement)) {
        size_first_window();
        return;
    }
    // The stored right and bottom lie one past the edge, while a QRect's corner lies inside it.
    // Left 100 and right 900 give the corner 899 and a width of 800.
    const QRect rect(QPoint(placement.normal_left, placement.normal_top),
                     QPoint(placement.normal_right - 1, placement.normal_bottom - 1));
    // An empty or reversed rectangle is ignored and the window keeps its present geometry.
    if (rect.width() > 0 && rect.height() > 0) setGeometry(rect);
}

void CMainFrame::size_first_window() {
    // Without a stored placement the window takes four fifths of the screen's free area,
    // centred, so that both toolbars show whole.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // An area of 1920 by 1040 gives 1536 by 832. Multiplying before dividing matters, as 4 / 5
    // alone is 0 in integers. Moving the centre also places the window rightly when the free area
    // does not start at 0,0.
    QRect rect(0, 0, area.width() * 4 / 5, area.height() * 4 / 5);
    rect.moveCenter(area.center());
    setGeometry(rect);
}

void CMainFrame::SaveWindowPlacement() {
    if (!m_placementStore) return;
    platform::WindowPlacement placement;
    // For a maximized window normalGeometry is the rectangle it returns to, and that is the one
    // worth keeping. The current geometry stands in when Qt has no valid one.
    const QRect rect = normalGeometry().isValid() ? normalGeometry() : geometry();
    placement.show_command = isMaximized() ? 3 : 1;
    placement.normal_left = rect.left();
    placement.normal_top = rect.top();
    // The added 1 undoes the subtraction in restore_placement; without it the window would shrink
    // by a pixel in each direction on every save and restore.
    placement.normal_right = rect.right() + 1;
    placement.normal_bottom = rect.bottom() + 1;
    m_placementStore->main_window_placement = PlacementToText(placement);
    m_placementStore->bar_state = saveState().toHex().toStdString();
    m_placementStore->Save();
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimized window
    // is restored. Only a show asked for by the program raises the floating bars.
    if (!event->spontaneous()) platform::BringFloatingBarsToFront(*this);
}

// The placement is stored before the check is asked, so it is kept even when the check refuses and
// the window stays open. Without a check the close is accepted.
void CMainFrame::closeEvent(QCloseEvent* event) {
    SaveWindowPlacement();
    if (m_closeCheck && !m_closeCheck()) {
        event->ignore();
        return;
    }
    event->accept();
}
