/*
 * Runs the main window: its menus, toolbars, status bar, dockable bars, progress display, title
 * and stored placement. Menu items and buttons are actions bound to command numbers, and the
 * router's handlers and update functions decide what they do and how they look. The canvas and the
 * bars speak to the frame by messages, which the constructor connects and which the frame answers
 * itself or relays. Bars are plugged in before `OnCreate`, whose last step restores the stored
 * layout by object name. Closing the window writes placement and layout back.
 */
#include "composer/shell/main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <filesystem>

#include "composer/document/document_commands.h"
#include "composer/progress/report_progress.h"
#include "composer/res/accelerators.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "composer/shell/frame_placement.h"
#include "platform/commands/recent_file_menu.h"
#include "platform/dialogs/floating_bars.h"
#include "platform/files/install_prefix.h"
#include "platform/files/process_start.h"
#include "platform/help/help_service.h"
#include "platform/idle/idle_updates.h"
#include "platform/messages/main_window.h"
#include "platform/save/shown_text.h"
#include "platform/settings/application_title.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"
#include "toolkit/toolbar/qar_tool_bar.h"

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {

// `OnProgress` also compares the message pane with this text to know whether its own offer is
// still showing, so the text written and the text compared must stay the same.
constexpr const char* kQuitByEsc = "Quit by ESC";
constexpr const char* kStoppedByUser = "Stop progress by user.";

// One row serves the menu item, the toolbar button and the prompt of a command. The "&" marks the
// menu's access key, and the toolbars strip it together with the dots.
struct CommandText {
    uint32_t id;
    const char* text;
    /// What the status bar says while the menu item or the button is highlighted.
    const char* prompt;
};

/// Menu and button texts of the frame's commands, with their prompts.
constexpr CommandText kTexts[] = {
    {ID_FILE_NEW, "&New", "Create a new document."},
    {ID_FILE_NEW_CANVAS, "New with &Canvas Size...",
     "Create a new document with a canvas size of your choice."},
    {ID_FILE_OPEN, "&Open...", "Open an existing document or picture."},
    {ID_FILE_SAVE, "&Save", "Save the active document."},
    {ID_FILE_SAVE_AS, "Save &As...", "Save the active document with a new name."},
    {ID_FILE_SAVE_WIZARD, "Save for &Web...", "Use save wizard for Web Images."},
    {ID_FILE_PREFERENCES, "P&references...", "Change the preferences of the program."},
    {ID_PASTE_TWAIN, "Ac&quire...", "Paste a picture from a scanner or camera."},
    {ID_APP_EXIT, "E&xit", "Quit the application; it asks to save the document."},
    {ID_EDIT_UNDO, "&Undo", "Undo the last action."},
    {ID_EDIT_REDO, "&Redo", "Redo the previously undone action."},
    {ID_EDIT_CUT, "Cu&t", "Cut the selection and put it on the Clipboard."},
    {ID_EDIT_COPY, "&Copy", "Copy the selection and put it on the Clipboard."},
    {ID_EDIT_PASTE, "&Paste", "Insert Clipboard contents."},
    {ID_EDIT_CLEAR, "&Delete", "Delete the selection."},
    {ID_EDIT_DUPLICATE, "Dup&licate", "Make a copy of the selected objects."},
    {ID_EDIT_SELECT_ALL, "Select &All", "Select every object."},
    {ID_EDIT_OBJECT, "Edit &Object...", "Edit the selected object."},
    {ID_OBJECT_PROPERTIES, "Propert&ies", "Show the properties of the selected object."},
    {kCmdLogoWizard, "Logo Wizard...", "Make a logo step by step."},
    {kCmdButtonWizard, "Button Wizard...", "Make a button step by step."},
    {kCmdFrameWizard, "Photo Frame Wizard...", "Put a photo in a frame step by step."},
    {ID_VIEW_TOOLBAR, "Standa&rd Toolbar", "Show or hide the standard toolbar."},
    {ID_VIEW_IMAGE_TOOLBAR, "I&mage Toolbar", "Show or hide the image toolbar."},
    {ID_VIEW_STATUS_BAR, "Status &Bar", "Show or hide the status bar."},
    {ID_VIEW_COLOR_PALETTE, "&Color Palette", "Show or hide the color palette."},
    {ID_VIEW_GALLERY, "&Template Gallery", "Show or hide the template gallery."},
    {ID_VIEW_OBJECT_STACK, "Object Stac&k", "Show or hide the object stack."},
    {ID_VIEW_SHOW_GRID, "Show &Grid", "Show or hide the grid."},
    {ID_VIEW_SNAP_TO_GRID, "&Snap to Grid", "Move and draw along the grid."},
    {ID_ZOOM_2, "x &2", "Show the canvas at twice its size."},
    {ID_ZOOM_3, "x &3", "Show the canvas at three times its size."},
    {ID_ZOOM_4, "x &4", "Show the canvas at four times its size."},
    {ID_ZOOM_1_2, "x 1/&2", "Show the canvas at half its size."},
    {ID_ZOOM_1_3, "x 1/&3", "Show the canvas at a third of its size."},
    {ID_ZOOM_1_4, "x 1/&4", "Show the canvas at a quarter of its size."},
    {ID_ZOOM_ACTUAL, "&Actual Size", "Show the canvas at its actual size."},
    {ID_ZOOM_STEP_IN, "Zoom In", "Show the canvas larger."},
    {ID_ZOOM_STEP_OUT, "Zoom Out", "Show the canvas smaller."},
    {ID_STACK_TOP, "Bring to &Front", "Bring the selected objects to the front."},
    {ID_STACK_UP, "Bring For&ward", "Bring the selected objects one step forward."},
    {ID_STACK_DOWN, "Send &Backward", "Send the selected objects one step backward."},
    {kCmdMoveToEnd, "Send to Bac&k", "Send the selected objects to the back."},
    {kCmdFlipHorizontally, "Flip &Horizontally", "Flip the selected objects horizontally."},
    {kCmdFlipVertically, "Flip &Vertically", "Flip the selected objects vertically."},
    {kCmdRotate90Right, "Rotate 90 &Right", "Rotate the selected objects 90 degrees to the right."},
    {kCmdRotate180, "Rotate 18&0", "Rotate the selected objects 180 degrees."},
    {kCmdRotate90Left, "Rotate 90 L&eft", "Rotate the selected objects 90 degrees to the left."},
    {ID_OBJECT_ALIGN, "A&lign Objects...", "Align the selected objects."},
    {kCmdCombine, "&Combine", "Combine the selected objects into one picture."},
    {kCmdRasterize, "R&asterize", "Turn the selected object into a picture."},
    {kCmdFitInSize, "Fit in &Size", "Cut the transparent border off the selected picture."},
    {kCmdSaveObject, "Save O&bject...", "Save the selected object as a picture file."},
    {kCmdExport, "&Export...", "Save the canvas as a picture file."},
    {kCmdPasteFile, "Paste &File...", "Paste a picture file as a new object."},
    {kCmdSelectNext, "Select &Next", "Select the next object."},
    {kCmdSelectPrevious, "Select Pre&vious", "Select the previous object."},
    {kCmdCancelSelection, "Canc&el Selection", "Cancel the selection."},
    {ID_TOOL_PAINT, "&Paint...", "Show or hide the paint tools."},
    {ID_TOOL_CROP, "&Crop...", "Show or hide the crop tools."},
    {ID_TOOL_EFFECT, "&Effect...", "Show or hide the effect palette."},
    {ID_TOOL_RED_EYES, "Re&d Eyes...", "Show or hide the red eyes tools."},
    {ID_TOOL_COLOR_TONE, "Color &Tone...", "Change the color tone of the selected picture."},
    {ID_TOOL_BRIGHTNESS, "B&rightness/Contrast...",
     "Change the brightness and contrast of the selected picture."},
    {ID_TOOL_SHADOW, "&Shadow...", "Give the selected object a drop shadow."},
    {ID_TOOL_BUTTON, "&Button...", "Make the selected picture into a button with a raised edge."},
    {ID_TOOL_GRADATION, "&Gradation...", "Make gradation textures and save them to files."},
    {ID_TOOL_ANIMATOR, "&Animator", "Start the Animator."},
    {ID_HELP_FINDER, "&Help Topics", "List the help topics."},
    {ID_APP_ABOUT, "&About Glyphon Designer...",
     "Display program information, version number and copyright."},
};

/// Commands that also take the keys the desktop's key scheme binds to the same action.
constexpr std::pair<uint32_t, QKeySequence::StandardKey> kDesktopKeys[] = {
    {ID_EDIT_REDO, QKeySequence::Redo},
    {ID_FILE_SAVE_AS, QKeySequence::SaveAs},
    {ID_APP_EXIT, QKeySequence::Quit},
};

/// Adds the desktop's keys for command `id` that `keys` lacks and the accelerator table
/// does not give to another command.
void add_desktop_keys(uint32_t id, QList<QKeySequence>& keys) {
    // If the desktop binds Redo to Ctrl+Shift+Z, for example, that key is added to Redo unless the
    // accelerator table has given it to a different command.
    for (const auto& [command, standard] : kDesktopKeys) {
        if (command != id) continue;
        for (const QKeySequence& key : QKeySequence::keyBindings(standard)) {
            // The table is asked about single keys; a sequence of several keys counts as free. A
            // key the table gives to this same command is no conflict.
            const uint32_t taken = key.count() == 1 ? AcceleratorCommand(key[0]) : 0;
            if (!keys.contains(key) && (taken == 0 || taken == id)) keys.append(key);
        }
    }
}

// A command without a row shows its number, so a forgotten text is visible in the menu instead of
// leaving an empty item.
QString command_text(uint32_t id) {
    for (const CommandText& entry : kTexts)
        if (entry.id == id) return QString::fromUtf8(entry.text);
    return QString::number(id);
}

// Without a row the prompt is empty and the status bar says nothing.
QString command_prompt(uint32_t id) {
    for (const CommandText& entry : kTexts)
        if (entry.id == id) return QString::fromUtf8(entry.prompt);
    return {};
}

/// The toolbar resources of the two toolbars.
constexpr uint16_t kStandardToolBar = 128;
constexpr uint16_t kImageToolBar = 250;

/// Object names under which the bars' layout is stored.
constexpr const char* kBarNames[kFrameBarCount] = {
    "ColorPaletteBar", "PaintToolBar", "EffectPaletteBar", "RedEyesBar",
    "CropToolBar",     "GalleryBar",   "ObjectStackBar"};

} // namespace

// The handlers look up bars, dialog and gauge when a message arrives, since none of them exists
// yet during construction.
CMainFrame::CMainFrame(platform::CommandRouter& router, QWidget* parent)
    : QMainWindow(parent), router_(router), actions_(new platform::CommandActions(router, this)) {
    // The title is read when a box opens, because `OnCreate` sets it later than this.
    message_box_ = [this](const QString& text) {
        QMessageBox::information(this, QString::fromStdString(platform::ApplicationTitle()), text);
    };
    // The document does not have to announce its changes: the mark is compared with the document's
    // state whenever the program is idle.
    platform::OnIdleUpdate(this, [this] { update_modified_mark(); });
    on_message(WM_COM_PROGRESS, [this](WPARAM w, LPARAM l) { return OnProgress(w, l); });
    on_message(WM_COM_SHOWTOOLPANE, [this](WPARAM w, LPARAM) { return OnShowToolPane(w); });
    // A pane closed from its own side changes no action by itself, so the states of the menu items
    // and buttons are asked again here and in the next handler.
    on_message(WM_COM_TOOLPANECLOSED, [this](WPARAM, LPARAM) {
        actions_->update_all();
        return LRESULT(0);
    });
    on_message(WM_COM_PALETTEHIDDEN, [this](WPARAM, LPARAM) {
        actions_->update_all();
        return LRESULT(0);
    });
    on_message(WM_COM_REDEYEAT, [this](WPARAM w, LPARAM l) {
        return relay(FrameBar::RedEyes, WM_COM_REDEYEAT, w, l);
    });
    // The Cross dialog is no docked bar, so `relay` cannot reach it. Before it has been created
    // the cast of null gives null and the answer is 0.
    on_message(WM_COM_CROSSAT, [this](WPARAM w, LPARAM l) {
        auto* target = dynamic_cast<platform::MessageTarget*>(cross_);
        return target ? platform::SendMessage(target, WM_COM_CROSSAT, w, l) : 0;
    });
    on_message(WM_COM_GALLERYLAYOUT, [this](WPARAM w, LPARAM l) {
        return relay(FrameBar::Gallery, WM_COM_GALLERYLAYOUT, w, l);
    });
}

CMainFrame::~CMainFrame() {
    // Hidden while still whole: the bars that hide with it tell the canvas, whose status
    // panes are the frame's.
    hide();
    // Cleared only if this window is the registered one, so that another frame's registration
    // survives and no pointer to a destroyed window stays behind.
    if (platform::GetMainWindow() == this) platform::SetMainWindow(nullptr);
}

// The order matters at the end: `restoreState` can place only toolbars and docks that already
// exist, so the toolbars are built, and the bars plugged, before the placement is loaded. The
// title is set first, as window titles and message boxes use it.
bool CMainFrame::OnCreate() {
    platform::SetApplicationTitle("Glyphon Designer");
    platform::SetMainWindow(this);
    build_menus();
    build_toolbars();
    build_status_bar();
    bind_commands();
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    LoadWindowPlacement();
    return true;
}

// Creates the action with its keys, prompt and binding. With a null menu the action belongs to the
// frame, and the caller must add it to a widget for its keys to work.
QAction* CMainFrame::add_command(QMenu* menu, uint32_t id, const QString& text) {
    QAction* action = menu ? menu->addAction(text) : new QAction(text, this);
    // The table's keys go in before the desktop's, which lets `add_desktop_keys` skip those
    // already present.
    QList<QKeySequence> keys;
    for (const Accelerator& entry : MainAccelerators())
        if (entry.id == id) keys.append(QKeySequence(entry.key));
    add_desktop_keys(id, keys);
    // A menu shows the first key: the Ctrl one that users know (Ctrl+X before Shift+Del).
    std::stable_partition(keys.begin(), keys.end(), [](const QKeySequence& key) {
        // Ctrl must be the sole modifier, so Ctrl+Shift+Z does not move forward. The partition is
        // stable: within both groups the table's keys still come before the desktop's.
        return key[0].keyboardModifiers() == Qt::ControlModifier;
    });
    action->setShortcuts(keys);
    action->setStatusTip(command_prompt(id));
    actions_->bind(action, id);
    return action;
}

void CMainFrame::build_menus() {
    auto add = [this](QMenu* menu, std::initializer_list<uint32_t> ids) {
        for (uint32_t id : ids) {
            // A 0 in the list stands for a separator, so it cannot be used as a command number
            // here.
            if (id == 0)
                menu->addSeparator();
            else
                add_command(menu, id, command_text(id));
        }
        actions_->watch_menu(menu);
    };
    file_menu_ = menuBar()->addMenu(tr("&File"));
    add(file_menu_, {ID_FILE_NEW, ID_FILE_NEW_CANVAS, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS,
                     0, kCmdSaveObject, kCmdExport, ID_FILE_SAVE_WIZARD, 0, ID_PASTE_TWAIN, 0,
                     ID_FILE_PREFERENCES});
    // Kept as the anchor for the recent files: `SetRecentFiles` inserts them between this
    // separator and the action after it, which is Exit.
    recent_marker_ = file_menu_->addSeparator();
    add(file_menu_, {ID_APP_EXIT});
    add(menuBar()->addMenu(tr("&Edit")),
        {ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, kCmdPasteFile,
         ID_EDIT_CLEAR, ID_EDIT_DUPLICATE, 0, ID_EDIT_SELECT_ALL, kCmdSelectNext,
         kCmdSelectPrevious, kCmdCancelSelection, 0, ID_EDIT_OBJECT, ID_OBJECT_PROPERTIES});
    QMenu* view = menuBar()->addMenu(tr("&View"));
    // The closing 0 draws the line between these items and the zoom submenus added next.
    add(view,
        {ID_VIEW_TOOLBAR, ID_VIEW_IMAGE_TOOLBAR, ID_VIEW_STATUS_BAR, 0, ID_VIEW_COLOR_PALETTE,
         ID_VIEW_GALLERY, ID_VIEW_OBJECT_STACK, 0, ID_VIEW_SHOW_GRID, ID_VIEW_SNAP_TO_GRID, 0});
    QMenu* zoom_in = view->addMenu(tr("Zoom &In"));
    add(zoom_in, {ID_ZOOM_2, ID_ZOOM_3, ID_ZOOM_4});
    QMenu* zoom_out = view->addMenu(tr("Zoom &Out"));
    add(zoom_out, {ID_ZOOM_1_2, ID_ZOOM_1_3, ID_ZOOM_1_4});
    QAction* actual_size = add_command(view, ID_ZOOM_ACTUAL, command_text(ID_ZOOM_ACTUAL));
    // The zoom levels are one choice, shown as radio items.
    auto* zoom_levels = new QActionGroup(this);
    // The levels are recognised by their texts, such as "x &2" and "x 1/&4". From the View menu
    // itself only Actual Size joins, as no other text there starts with "x ". A level renamed
    // without that start would lose its radio mark.
    for (QMenu* menu : {zoom_in, zoom_out, view})
        for (QAction* action : menu->actions())
            if (action->text().startsWith("x ") || action == actual_size)
                zoom_levels->addAction(action)->setCheckable(true);
    // The one-step zooms have keys but no menu item: the menus name the levels.
    for (uint32_t id : {ID_ZOOM_STEP_IN, ID_ZOOM_STEP_OUT})
        addAction(add_command(nullptr, id, command_text(id)));
    add(menuBar()->addMenu(tr("&Object")),
        {ID_STACK_TOP, ID_STACK_UP, ID_STACK_DOWN, kCmdMoveToEnd, 0, kCmdFlipHorizontally,
         kCmdFlipVertically, kCmdRotate90Right, kCmdRotate180, kCmdRotate90Left, 0, ID_OBJECT_ALIGN,
         kCmdCombine, kCmdRasterize, kCmdFitInSize});
    add(menuBar()->addMenu(tr("&Tool")),
        {ID_TOOL_PAINT, ID_TOOL_CROP, ID_TOOL_EFFECT, ID_TOOL_RED_EYES, 0, ID_TOOL_COLOR_TONE,
         ID_TOOL_BRIGHTNESS, ID_TOOL_SHADOW, ID_TOOL_BUTTON, 0, ID_TOOL_GRADATION, 0,
         ID_TOOL_ANIMATOR});
    add(menuBar()->addMenu(tr("&Help")), {ID_HELP_FINDER, 0, ID_APP_ABOUT});
}

void CMainFrame::build_toolbars() {
    // Builds one toolbar from its resource. The object name is needed by `saveState` and
    // `restoreState`, which find toolbars by it; a changed name loses the stored position.
    auto make = [this](const QString& title, const char* name, uint16_t resource) {
        auto* bar = new CQarToolBar(title, this);
        bar->setObjectName(name);
        bar->LoadToolBar(resource);
        for (uint32_t id : bar->GetCommands()) {
            if (QAction* action = bar->GetAction(id)) {
                // A button shows plain words: "&Open..." becomes "Open" and "Cu&t" becomes "Cut".
                action->setText(command_text(id).remove('&').remove("..."));
                action->setStatusTip(command_prompt(id));
                // Bound to the same command number as the menu item, so both follow the same
                // handler and the same update function.
                actions_->bind(action, id);
            }
        }
        addToolBar(bar);
        return bar;
    };
    standard_bar_ = make(tr("Standard Toolbar"), "StandardToolbar", kStandardToolBar);
    image_bar_ = make(tr("Image Toolbar"), "ImageToolbar", kImageToolBar);
}

// Must run before progress is shown; until then `GetStatusText`, `SetStatusText` and `OnProgress`
// find null members and do nothing.
void CMainFrame::build_status_bar() {
    // The panes show their texts as written, never as markup.
    status_pane_ = new QLabel(this);
    status_pane_->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(status_pane_, 1);
    // Two fixed panes, each as wide as twenty spaces: the pointer position and a size.
    for (QLabel*& pane : fixed_panes_) {
        pane = new QLabel(this);
        pane->setTextFormat(Qt::PlainText);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        // The fixed width keeps the panes from shifting as the numbers in them change length; the
        // 8 pixels leave room for the frame.
        pane->setFixedWidth(pane->fontMetrics().horizontalAdvance(QString(20, ' ')) + 8);
        statusBar()->addPermanentWidget(pane);
    }
    gauge_ = new QProgressBar(this);
    gauge_->setRange(0, 100);
    gauge_->setTextVisible(true);
    gauge_->setAlignment(Qt::AlignCenter);
    gauge_->setFixedWidth(160);
    statusBar()->addPermanentWidget(gauge_);
    // Hidden means that no operation is running: `OnProgress` recognises the first step of a run
    // by it, and `event` lets prompts through.
    gauge_->hide();
}

void CMainFrame::bind_commands() {
    // Takes a function instead of the widget, so the bar is looked up at each use and a missing
    // one just disables its command.
    auto toggle = [this](uint32_t id, std::function<QWidget*()> widget) {
        on_command(id, [this, widget] { toggle_widget(widget()); });
        on_update(id, [widget](platform::CCmdUI& ui) {
            QWidget* w = widget();
            ui.Enable(w != nullptr);
            // `isHidden` gives the bar's own setting, so the tick is right even while the frame
            // itself is not on screen; `isVisible` would be false then.
            ui.SetCheck(w && !w->isHidden() ? 1 : 0);
        });
    };
    toggle(ID_VIEW_TOOLBAR, [this] { return static_cast<QWidget*>(standard_bar_); });
    toggle(ID_VIEW_IMAGE_TOOLBAR, [this] { return static_cast<QWidget*>(image_bar_); });
    toggle(ID_VIEW_STATUS_BAR, [this] { return static_cast<QWidget*>(statusBar()); });
    toggle(ID_VIEW_COLOR_PALETTE,
           [this] { return static_cast<QWidget*>(GetBar(FrameBar::ColorPalette)); });
    toggle(ID_VIEW_GALLERY, [this] { return static_cast<QWidget*>(GetBar(FrameBar::Gallery)); });
    toggle(ID_VIEW_OBJECT_STACK,
           [this] { return static_cast<QWidget*>(GetBar(FrameBar::ObjectStack)); });
    // An init-capture: clang 14, which builds the sanitizer check, cannot capture a binding.
    for (auto [id, bar] : {std::pair{ID_GALLERY_DOCKING, FrameBar::Gallery},
                           std::pair{ID_STACK_DOCKING, FrameBar::ObjectStack}})
        on_command(id, [this, bar = bar] {
            if (QDockWidget* dock = GetBar(bar)) dock->setFloating(!dock->isFloating());
        });
    // These follow the bars' state: the Cross dialog disables them while it runs. The recent
    // files are held with Open: a document opened under the dialog would take its picture.
    const auto held = [this](platform::CCmdUI& ui) {
        // Both conditions are needed: an update function decides the state on its own, so a
        // command without a handler has to be disabled here too.
        ui.Enable(bars_enabled_ && router_.HasCommandHandler(ui.m_nID));
    };
    for (uint32_t id : {ID_FILE_NEW, ID_FILE_NEW_CANVAS, ID_FILE_OPEN, ID_FILE_PREFERENCES,
                        ID_FILE_SAVE, ID_FILE_SAVE_AS})
        on_update(id, held);
    // The whole range of recent file numbers is covered, however many files are listed at the
    // moment.
    on_update_range(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, held);
    on_command(ID_TOOL_ANIMATOR, [this] { OnStartAnimator(); });
    on_command(ID_HELP_FINDER, [this] { show_help(0, platform::HELP_FINDER); });
}

// The frame owns the dock and the dock owns `contents`, so the caller must not delete either. The
// gallery and the Object Stack start visible and may dock at the left and right only; the other
// bars start hidden below.
QDockWidget* CMainFrame::PlugBar(FrameBar bar, QWidget* contents, const QString& title) {
    auto* dock = new QDockWidget(title, this);
    // The name is picked by the enum value, so `kBarNames` must keep the order of `FrameBar`. The
    // stored layout finds the dock by this name.
    dock->setObjectName(kBarNames[int(bar)]);
    dock->setWidget(contents);
    bars_[int(bar)] = dock;
    if (bar == FrameBar::Gallery || bar == FrameBar::ObjectStack) {
        const Qt::DockWidgetArea area =
            bar == FrameBar::Gallery ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea;
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(area, dock);
        return dock;
    }
    // The tool bars start hidden, docked side by side below the canvas, where they cover
    // none of it (new objects land at its top left). The user may float them or move them
    // to any side; the stored layout keeps that.
    addDockWidget(Qt::BottomDockWidgetArea, dock, Qt::Horizontal);
    dock->hide();
    return dock;
}

// The factory must be set before the Cross pane is first asked for; without it that request just
// arranges the other bars.
void CMainFrame::SetCrossDialogFactory(std::function<QWidget*(QWidget*)> factory) {
    cross_factory_ = std::move(factory);
}

// A bar that was not plugged counts as not shown.
bool CMainFrame::is_shown(FrameBar bar) const {
    const QDockWidget* dock = GetBar(bar);
    return dock && !dock->isHidden();
}

void CMainFrame::show_bar(FrameBar bar, bool show) {
    if (QDockWidget* dock = GetBar(bar)) dock->setVisible(show);
}

// True means that the bar has just been shown. A missing bar gives false, the same as one just
// hidden, so callers leave the other bars alone in both cases.
bool CMainFrame::toggle_bar(FrameBar bar) {
    if (!GetBar(bar)) return false;
    const bool show = !is_shown(bar);
    show_bar(bar, show);
    return show;
}

void CMainFrame::toggle_widget(QWidget* widget) {
    if (widget) widget->setVisible(widget->isHidden());
}

void CMainFrame::hide_cross() {
    if (cross_) cross_->hide();
}

// Called with false while the Cross dialog works and with true afterwards. The Paint Tool, Crop
// and Red Eyes bars are not in the list, as opening the dialog hides them; the Color Palette stays
// usable.
void CMainFrame::EnableBars(bool enable) {
    for (QWidget* widget : {static_cast<QWidget*>(standard_bar_),
                            static_cast<QWidget*>(GetBar(FrameBar::EffectPalette)),
                            static_cast<QWidget*>(GetBar(FrameBar::ObjectStack)),
                            static_cast<QWidget*>(GetBar(FrameBar::Gallery))})
        if (widget) widget->setEnabled(enable);
    // Read by the update functions of the file commands, which keep New, Open, Save and the recent
    // files disabled along with the bars.
    bars_enabled_ = enable;
}

// Paint, Crop, Red Eyes and Cross exclude each other, since they all work on the picture by
// pointer. With Crop shown, a request for Paint shows Paint and the Color Palette and hides Crop;
// a second request hides Paint and changes nothing else.
LRESULT CMainFrame::OnShowToolPane(WPARAM pane) {
    switch (pane) {
    case kPanePaintTool:
        if (toggle_bar(FrameBar::PaintTool)) {
            show_bar(FrameBar::ColorPalette, true);
            show_bar(FrameBar::CropTool, false);
            hide_cross();
            show_bar(FrameBar::RedEyes, false);
        }
        break;
    case kPaneCropTool:
        if (toggle_bar(FrameBar::CropTool)) {
            show_bar(FrameBar::PaintTool, false);
            hide_cross();
            show_bar(FrameBar::RedEyes, false);
        }
        break;
    case kPaneEffectPalette:
        // The Effect Palette stands outside the exclusion and may be open beside any of the other
        // tools.
        toggle_bar(FrameBar::EffectPalette);
        break;
    case kPaneRedEyes:
        if (toggle_bar(FrameBar::RedEyes)) {
            show_bar(FrameBar::PaintTool, false);
            show_bar(FrameBar::CropTool, false);
            hide_cross();
        }
        break;
    case kPaneCross:
        // Created at the first request and kept, so later requests show the same dialog again.
        // This pane is not a toggle: asking for it while it is open raises it.
        if (!cross_ && cross_factory_) cross_ = cross_factory_(this);
        show_bar(FrameBar::ColorPalette, true);
        show_bar(FrameBar::PaintTool, false);
        show_bar(FrameBar::CropTool, false);
        show_bar(FrameBar::RedEyes, false);
        if (cross_) {
            // The keyboard focus stays where it was instead of moving to the dialog as it appears.
            cross_->setAttribute(Qt::WA_ShowWithoutActivating);
            cross_->show();
            cross_->raise();
        }
        break;
    default:
        break;
    }
    // Menu items and buttons show which panes are open, and several may have changed above.
    actions_->update_all();
    return 0;
}

// Passes a message to the bar's contents, not to the dock around them. A missing bar or contents
// that take no messages give 0.
LRESULT CMainFrame::relay(FrameBar bar, uint32_t message, WPARAM wParam, LPARAM lParam) {
    QDockWidget* dock = GetBar(bar);
    auto* target = dock ? dynamic_cast<platform::MessageTarget*>(dock->widget()) : nullptr;
    return target ? platform::SendMessage(target, message, wParam, lParam) : 0;
}

// Index 0 is the wide message pane, 1 and 2 are the fixed panes at the right. Another index is
// ignored.
void CMainFrame::SetPaneText(int index, const QString& text) {
    if (index == 0)
        SetStatusText(text);
    else if (index == 1 || index == 2)
        fixed_panes_[index - 1]->setText(text);
}

QString CMainFrame::GetStatusText() const {
    return status_pane_ ? status_pane_->text() : QString();
}

void CMainFrame::SetStatusText(const QString& text) {
    if (!status_pane_) return;
    // One message pane: a prompt the status bar shows for the control under the pointer
    // hides it, so what is written now takes its place.
    statusBar()->clearMessage();
    // Compared after the prompt is cleared, because the same text may have been hidden behind that
    // prompt. An unchanged text then needs no second drawing.
    if (status_pane_->text() == text) return;
    status_pane_->setText(text);
    // Drawn at once: the operation that reports holds the event loop.
    status_pane_->repaint();
}

bool CMainFrame::event(QEvent* event) {
    // While the gauge runs the message pane says how to stop it ("Quit by ESC"); a control
    // that the pointer meets in the meantime keeps its prompt to itself.
    if (event->type() == QEvent::StatusTip && gauge_ && !gauge_->isHidden()) return true;
    return QMainWindow::event(event);
}

// Shows 7 as "  7%", padded to three places so that the text keeps its length up to 99 and 100.
// Painted at once, as the running operation holds the event loop.
void CMainFrame::draw_gauge(int percent) {
    gauge_->setValue(percent);
    gauge_->setFormat(QString::asprintf("%3d%%", percent));
    gauge_->repaint();
}

// The low word of `lParam` is 1 if Escape may cancel, and the high word is the percentage:
// 0x002D0001 means 45% and cancellable. A step during which Escape is noticed is handled as a
// cancellation instead.
LRESULT CMainFrame::OnProgress(WPARAM kind, LPARAM lParam) {
    if (!gauge_) return 0;
    // In the condition below `Poll` stands before this flag on purpose: it must run on every step
    // to let repaints through, even if Escape is not allowed.
    const bool escape_cancels = platform::LowWord(uintptr_t(lParam)) == 1;
    // Every step lets the window repaint (a closed dialog would stay painted over the
    // canvas); Escape cancels only where the sender allows it.
    if (kind == kProgressStep && escape_poll_.Poll() && escape_cancels) kind = kProgressCancelled;
    switch (kind) {
    case kProgressStep: {
        // A hidden gauge marks the first step of a run, so what an earlier run left, the cancel
        // flag and the stopped mark, is reset here and not at its end.
        if (gauge_->isHidden()) {
            gauge_->show();
            ProgressCancelFlag = 0;
            stopped_by_user_ = false;
        }
        const int percent = platform::HighWord(uintptr_t(lParam));
        // Operations may report many steps within one percent; those skip the immediate repaints,
        // which would slow the work down.
        if (percent != last_percent_) {
            // At 100% the result is made and only handed over: Escape is no longer offered.
            if (escape_cancels && percent < 100)
                SetStatusText(QString::fromUtf8(kQuitByEsc));
            else if (percent >= 100 && GetStatusText() == QString::fromUtf8(kQuitByEsc))
                SetStatusText(QString());
            draw_gauge(percent);
            last_percent_ = percent;
        }
        break;
    }
    case kProgressDone:
        draw_gauge(100);
        gauge_->hide();
        // The operation is over, so a later cancellation must not reach its target.
        progress_target_ = nullptr;
        // The end of a run the user stopped leaves the word that it was stopped.
        if (!stopped_by_user_) SetStatusText(QString());
        // Back to 0, so the next run compares its steps with a fresh start.
        last_percent_ = 0;
        break;
    case kProgressCancelled:
        if (platform::MessageTarget* target = progress_target_) {
            // Forgotten before the message is sent: the target may report progress again while
            // handling it, and must not be told a second time.
            progress_target_ = nullptr;
            platform::SendMessage(target, WM_COM_PROGRESS, kProgressCancelled, 0);
        }
        SetStatusText(QString::fromUtf8(kStoppedByUser));
        // An operation that still sends its end message after the cancellation would otherwise
        // wipe the text just written.
        stopped_by_user_ = true;
        gauge_->hide();
        last_percent_ = 0;
        // Set whether or not a target was registered, so code that looks at the flag learns of the
        // cancellation as well.
        ProgressCancelFlag = 1;
        break;
    default:
        break;
    }
    return 0;
}

// Replaces the whole list. Deleting an action also takes it out of the menu, and the list is
// cleared right after so that no dangling pointers remain. The File menu must have been built.
void CMainFrame::SetRecentFiles(const std::vector<std::string>& paths) {
    for (QAction* action : recent_actions_)
        delete action;
    recent_actions_.clear();
    // Looked up after the old entries are gone; earlier, the action behind the marker would be one
    // of them. `value` gives null instead of failing if the marker were the last action.
    QAction* before =
        file_menu_->actions().value(file_menu_->actions().indexOf(recent_marker_) + 1);
    recent_actions_ =
        platform::InsertRecentFileActions(*file_menu_, before, paths, *actions_, ID_FILE_MRU_FILE1);
}

void CMainFrame::UpdateTitle(const std::string& document_title) {
    // "[*]" shows as "*" while the window is marked modified, and as nothing otherwise; a
    // "[*]" in the document's own name is doubled, which Qt shows as it stands.
    QString name = QString::fromStdString(document_title);
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    // A modified "Untitled" shows as "Untitled* - Glyphon Designer" and an unmodified one without
    // the star.
    setWindowTitle(name + "[*] - " + QString::fromStdString(platform::ApplicationTitle()));
    update_modified_mark();
}

void CMainFrame::update_modified_mark() {
    // Setting the mark rewrites the title on the window system even when it is unchanged.
    if (!modified_) return;
    // Until `SetModifiedSource` has been called the mark stays as it is; this runs at idle time,
    // so the source should answer quickly.
    const bool modified = modified_();
    if (modified != isWindowModified()) setWindowModified(modified);
}

void CMainFrame::SetModifiedSource(std::function<bool()> modified) {
    modified_ = std::move(modified);
}

// Fields not set here, the minimised and maximised positions, are written back as they were
// loaded.
void CMainFrame::SaveWindowPlacement() {
    // For a maximised or minimised window this is the rectangle it returns to, not the one it has
    // now.
    const QRect normal = isVisible() ? normalGeometry() : geometry();
    placement_.normal_left = normal.left();
    placement_.normal_top = normal.top();
    // The stored right and bottom edges lie just outside the window, while `QRect::right` is one
    // less: left 100 and width 800 store 900, not 899. Loading subtracts the edges and gets 800
    // back.
    placement_.normal_right = normal.left() + normal.width();
    placement_.normal_bottom = normal.top() + normal.height();
    // Minimised is tested first, because a window minimised from the maximised state is both; the
    // flag below then remembers that it was maximised.
    placement_.show_command = isMinimized()   ? SW_SHOWMINIMIZED
                              : isMaximized() ? SW_SHOWMAXIMIZED
                                              : SW_SHOWNORMAL;
    placement_.flags =
        isMinimized() && (windowState() & Qt::WindowMaximized) ? WPF_RESTORETOMAXIMIZED : 0;
    StorePlacement(placement_);
    StoreBarState(saveState());
}

// Restores the normal rectangle and the bars' layout, which are stored separately, so one can be
// restored without the other. The stored show command is not applied here.
void CMainFrame::LoadWindowPlacement() {
    if (const auto stored = LoadStoredPlacement()) {
        placement_ = *stored;
        const QRect normal(stored->normal_left, stored->normal_top,
                           stored->normal_right - stored->normal_left,
                           stored->normal_bottom - stored->normal_top);
        // No screen holds the centre if, for example, a second monitor has been removed; the
        // window then moves to the primary screen.
        const QScreen* screen = QGuiApplication::screenAt(normal.center());
        if (!screen) screen = QGuiApplication::primaryScreen();
        setGeometry(screen ? KeepOnScreen(normal, screen->availableGeometry(), frame_margins())
                           : normal);
        // Tells `FitFirstWindow` to leave the user's own placement alone.
        placement_restored_ = true;
    }
    const QByteArray state = LoadBarState();
    // With nothing stored, the places given by `PlugBar` and `build_toolbars` remain.
    if (!state.isEmpty()) restoreState(state);
}

// Sizes the window for a canvas area of `central`, and does nothing if a stored placement was
// restored, so it has to be called after `OnCreate`.
void CMainFrame::FitFirstWindow(const QSize& central) {
    // The screen the window opens on, which need not be the first one.
    const QScreen* screen = this->screen();
    if (placement_restored_ || !screen) return;
    QSize wanted = sizeHint();
    // The window's hint already contains the central widget's hint, so just the difference is
    // added: a hint of 900 x 700 with a central hint of 600 x 400 and a wanted 640 x 480 gives 940
    // x 780.
    if (const QWidget* widget = centralWidget()) wanted += central - widget->sizeHint();
    setGeometry(FirstPlacement(wanted, screen->availableGeometry(), frame_margins()));
}

QMargins CMainFrame::frame_margins() const {
    // Once the window is shown, the real frame can be measured as the distance between the outer
    // and the inner rectangle on each side.
    if (isVisible()) {
        const QRect outer = frameGeometry(), inner = geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    // Before that the window system has drawn no frame yet, so the margins are estimated from the
    // style's title bar height and a border of 4 pixels.
    constexpr int kBorder = 4;
    return QMargins(kBorder, style()->pixelMetric(QStyle::PM_TitleBarHeight) + kBorder, kBorder,
                    kBorder);
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A spontaneous show comes from the window system, such as a return from the minimised state;
    // the bars are raised only when the program itself shows the window.
    if (!event->spontaneous()) platform::BringFloatingBarsToFront(*this);
}

// The placement is stored before the check is asked, so it is also written if the close is then
// refused; a later close writes it anew.
void CMainFrame::closeEvent(QCloseEvent* event) {
    SaveWindowPlacement();
    // Without a check the close goes ahead.
    if (close_check_ && !close_check_()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::keyPressEvent(QKeyEvent* event) {
    // F1 with a modifier is left to the base class, like every other key.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        OnHelp();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CMainFrame::OnHelp() {
    show_help(kHelpContextMainFrame, platform::HELP_CONTEXT);
}

// The user gets a message only if the help could not be shown, with the reason for this very
// request.
void CMainFrame::show_help(uint32_t data, uint32_t command) {
    platform::HelpService& help = platform::HelpService::instance();
    if (help.WinHelp(data, command)) return;
    message_box_(QString::fromStdString(help.FailureText(data, command)));
}

void CMainFrame::OnStartAnimator() {
    const std::string top = GetTopFolder();
    // The installation prefix stands in if no top folder is known; a top folder of "/opt/designer"
    // gives "/opt/designer/bin/Animator".
    const std::string program = (top.empty() ? platform::InstallPrefix() : top) + "/bin/Animator";
    // The result tells whether the start succeeded, and a failure names the full path so that the
    // user can see which program is meant.
    if (!platform::StartProgram(program))
        message_box_(tr("The Animator could not be started: %1 is not installed or cannot be "
                        "run.")
                         .arg(platform::ShownPath(program)));
}
