// The file list's commands: shortcut menus, the command handler, opening by double click,
// deleting, renaming, files dropped in and files dragged out.

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>
#include <QUrl>

#include "composer/contents/com_contents_wnd.h"
#include "composer/contents/com_original_size_dlg.h"
#include "composer/contents/com_rename_dlg.h"
#include "composer/contents/contents_entries.h"
#include "composer/res/com_messages.h"
#include "composer/settings/com_preferences.h"
#include "platform/files/install_prefix.h"
#include "platform/messages/main_window.h"
#include "platform/save/replace_file.h"
#include "platform/save/shown_text.h"
#include "platform/settings/settings_store.h"
#include "toolkit/file_kind.h"

namespace fs = std::filesystem;

namespace {

/// More dropped paths than this are not taken from one drop.
constexpr size_t kMaxDroppedPaths = 1000;

// A top folder that is set wins over the install prefix: with "/opt/suite" as the top, "Composer"
// becomes "/opt/suite/bin/Composer".
std::string programPath(const char* name) {
    const std::string top = GetTopFolder();
    return (top.empty() ? platform::InstallPrefix() : top) + "/bin/" + name;
}

// The id rides in the action's data. Whoever runs the menu reads it back from the chosen action
// and hands it to OnCommand, so no signal is connected.
QAction* addCommand(QMenu& menu, int id, const QString& text) {
    QAction* action = menu.addAction(text);
    action->setData(id);
    return action;
}

void addSizeMenu(QMenu& menu, int cell_size) {
    QMenu* sizes = menu.addMenu(QObject::tr("Image &Size"));
    for (int index = 0; index < 6; ++index) {
        const int side = CellSizeFromIndex(index);
        // The six size ids follow one another without a gap, so the index is added to the first.
        // arg(side) fills both %1 marks: a side of 64 at index 2 would give id 502 and the text
        // "64 x 64 (&3)".
        QAction* action = addCommand(*sizes, ID_CONTENTS_SIZE_32 + index,
                                     QString("%1 x %1 (&%2)").arg(side).arg(index + 1));
        action->setCheckable(true);
        action->setChecked(side == cell_size);
    }
}

QAction* addToggle(QMenu& menu, int id, const QString& text, bool checked) {
    QAction* action = addCommand(menu, id, text);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

/// Both paths name the same folder once links and dots are resolved.
bool sameFolder(const std::string& a, const std::string& b) {
    std::error_code ec_a, ec_b;
    // The root is kept as an empty folder text and must be spelled "/" here. "/a/../b" and "/b"
    // come out equal; a path that cannot be resolved makes the answer false, so its file counts as
    // coming from elsewhere.
    const fs::path left = fs::weakly_canonical(a.empty() ? "/" : a, ec_a);
    const fs::path right = fs::weakly_canonical(b.empty() ? "/" : b, ec_b);
    return !ec_a && !ec_b && left == right;
}

/// Copies through the safe save, so that a failed copy leaves any file that was there as it
/// was, and one that is replaced keeps its owner, attributes, mode and links. Empty when the
/// copy was made, else why it was not.
QString copyInto(const std::string& source, const std::string& target) {
    int error = 0;
    if (platform::ReplaceFileWithCopy(target, source, &error)) return {};
    // An empty text means success to the caller, so a failure must have words: an error left at 0
    // is reported as EIO, not as the system's text for no error.
    return QString::fromStdString(std::system_category().message(error != 0 ? error : EIO));
}

} // namespace

// The entry counts only when the point lies in the selected cell, so a caller selects first. The
// entry's kind is turned into a menu id, and the id into commands; running the menu is left to the
// caller.
int CComContentsWnd::ContextMenuFor(const QPoint& point, QMenu& menu) {
    int kind = 0;
    std::string name;
    if (sel_rect_.isValid() && sel_rect_.contains(point)) {
        kind = GetEntryKind(selected_path_);
        std::string ignored;
        name = SplitPath(selected_path_, ignored);
    }
    int id = kMenuNoCell;
    switch (kind) {
    case kEntryImage:
        // An image whose picture has not come yet, or came empty, gets the menu for no cell, which
        // offers neither Delete nor Rename.
        id = IsThumbnailMissing(name) ? kMenuNoCell : kMenuImage;
        break;
    case kEntrySound:
        id = kMenuSound;
        break;
    case kEntryApplet:
        id = kMenuApplet;
        break;
    case kEntryScript:
        id = kMenuScript;
        break;
    case kEntryStyleSheet:
    case kEntryOther:
        id = kMenuOther;
        break;
    default:
        break;
    }
    // When no Rename follows, the closing separator meets the one before Refresh; QMenu shows
    // neighbouring separators as one by default.
    const auto addDelete = [&] {
        menu.addSeparator();
        addCommand(menu, ID_CONTENTS_DELETE, tr("&Delete"));
        menu.addSeparator();
    };
    switch (id) {
    case kMenuImage: {
        addSizeMenu(menu, cell_size_);
        addCommand(menu, ID_CONTENTS_ORIGINAL_SIZE, tr("Show &Original Size"));
        addToggle(menu, ID_CONTENTS_SHOW_NAMES, tr("Show &File name"), show_names_);
        addToggle(menu, ID_CONTENTS_SHOW_STATUS, tr("Show Stat&us"), show_status_);
        addCommand(menu, ID_CONTENTS_OPEN_ANIMATOR, tr("Open in &Reelwright"))
            ->setEnabled(FileTypeFromExtension(selected_path_.c_str()) == vFileGIF);
        addDelete();
        break;
    }
    case kMenuOther:
        addToggle(menu, ID_CONTENTS_SHOW_NAMES, tr("Show &File name"), show_names_);
        addToggle(menu, ID_CONTENTS_SHOW_STATUS, tr("Show Stat&us"), show_status_);
        addDelete();
        break;
    case kMenuApplet:
        addCommand(menu, ID_CONTENTS_PREVIEW_APPLET, tr("Preview &Applet"));
        addCommand(menu, ID_CONTENTS_EDIT_PARAMETERS, tr("Edit &Parameters..."));
        addDelete();
        break;
    case kMenuSound:
        addCommand(menu, ID_CONTENTS_PLAY, tr("&Play"));
        addCommand(menu, ID_CONTENTS_STOP, tr("&Stop"))
            ->setEnabled(selected_path_.find(".wav") != std::string::npos);
        addDelete();
        break;
    case kMenuScript:
        addCommand(menu, ID_CONTENTS_OPEN_TEXT, tr("&Open in Text Editor"));
        addDelete();
        break;
    default:
        addSizeMenu(menu, cell_size_);
        addToggle(menu, ID_CONTENTS_SHOW_NAMES, tr("Show &File name"), show_names_);
        addToggle(menu, ID_CONTENTS_SHOW_STATUS, tr("Show Stat&us"), show_status_);
        break;
    }
    // The name is empty when the point lies outside the selected cell, so Rename is not offered
    // without an entry.
    if (!name.empty() && kind != kEntryApplet && id != kMenuNoCell) {
        QString shown = QString::fromStdString(name);
        shown.replace("&", "&&"); // an ampersand in the name is shown, not taken as a key
        addCommand(menu, ID_CONTENTS_RENAME, tr("&Rename") + " " + shown);
    }
    // Files added or removed by other programs show only when the folder is listed again.
    menu.addSeparator();
    addCommand(menu, ID_CONTENTS_REFRESH, tr("R&efresh") + "\tF5");
    return id;
}

void CComContentsWnd::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's menu opens on the button's release (see mouseReleaseEvent), so that a
    // drag with the right button shows none.
    if (event->reason() == QContextMenuEvent::Mouse) {
        event->accept();
        return;
    }
    // The keyboard gives no pointer position, so the menu opens at the centre of the selected
    // cell, which makes ContextMenuFor take that entry. Without a selection it opens in the corner
    // as the menu for no cell.
    const QPoint point = sel_rect_.isValid() ? sel_rect_.center() : QPoint(0, 0);
    QMenu menu(this);
    ContextMenuFor(point, menu);
    if (QAction* chosen = menu.exec(viewport()->mapToGlobal(point)))
        OnCommand(chosen->data().toInt());
}

void CComContentsWnd::keyPressEvent(QKeyEvent* event) {
    // The comparison includes the modifiers, so Shift+Delete or Ctrl+F5 goes on to the base class.
    if (event->keyCombination() == QKeyCombination(Qt::Key_F5)) {
        OnCommand(ID_CONTENTS_REFRESH);
    } else if (event->keyCombination() == QKeyCombination(Qt::Key_Delete)) {
        if (!selected_path_.empty()) OnCommand(ID_CONTENTS_DELETE);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// The left button selects and begins the drag at once. The right button only raises right_down_:
// its release opens the menu, unless mouseMoveEvent has made a drag of the gesture.
void CComContentsWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        right_down_ = true;
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    const int index = hitIndex(point);
    if (index < 0) return;
    if (entryPath(size_t(index)) != selected_path_ || !sel_rect_.isValid()) select(index);
    services_.drag_file(this, selected_path_);
}

void CComContentsWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) return;
    const bool menu_wanted = right_down_;
    // Lowered before the menu opens, because exec runs an event loop of its own and viewportEvent
    // shows no tooltips while the flag is up.
    right_down_ = false;
    if (!menu_wanted) return;
    const QPoint point = event->position().toPoint();
    // A miss leaves the old selection in place. The point then lies outside the selected
    // rectangle, so the menu for no cell is built.
    SelectAt(point);
    QToolTip::hideText();
    QMenu menu(this);
    ContextMenuFor(point, menu);
    if (QAction* chosen = menu.exec(viewport()->mapToGlobal(point)))
        OnCommand(chosen->data().toInt());
}

void CComContentsWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::RightButton) || !right_down_ || !sel_rect_.isValid()) return;
    const int index = hitIndex(event->position().toPoint());
    if (index < 0) return;
    // Taking off the rows scrolled past gives the visible cell: with 4 columns and first row 2,
    // index 13 has offset 5, so row 1, column 1. A right drag starts only from the selected cell.
    const int offset = index - first_row_ * columns_;
    if (cellRect(offset / columns_, offset % columns_) != sel_rect_) return;
    right_down_ = false; // a drag is no click: no menu follows the release
    services_.drag_file(this, entryPath(size_t(index)));
}

void CComContentsWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    const int index = hitIndex(event->position().toPoint());
    if (index < 0) return;
    openEntry(size_t(index));
}

// Tries an applet's page first, then a script's command, then open_in_program for a known picture
// type when that service is set, and last the desktop's own choice, whose failure is reported. The
// commands act on selected_path_, so the entry is selected beforehand.
void CComContentsWnd::openEntry(size_t index) {
    const std::string& name = names_[index];
    if (name.empty()) return;
    if (selected_path_ != entryPath(index)) select(int(index));
    if (!AppletPicture(shownFolder(), name).empty())
        OnCommand(ID_CONTENTS_PREVIEW_APPLET);
    else if (IsScriptFile(selected_path_))
        OnCommand(ID_CONTENTS_OPEN_TEXT);
    else if (FileTypeFromExtension(selected_path_.c_str()) != vFileNone &&
             services_.open_in_program)
        services_.open_in_program(selected_path_);
    else if (!services_.open_file(selected_path_))
        services_.stop(this, tr("%1 cannot be opened: no program of this desktop is set to "
                                "open files of its kind.")
                                 .arg(platform::ShownPath(name)));
}

// The list's address travels as the sender, so that SyncDisplaySettings can pass over the list
// that made the change. It goes out as a QWidget pointer and must be turned back into that same
// type. Callers store the new preference first, since the receiving lists read it from there.
void CComContentsWnd::broadcastLayout() {
    platform::SendMessage(platform::GetMainWindow(), WM_COM_GALLERYLAYOUT,
                          platform::WPARAM(static_cast<const QWidget*>(this)), 0);
}

void CComContentsWnd::setCellSize(int index) {
    cell_size_ = CellSizeFromIndex(index);
    ClearSelection();
    resetView();
    ThePreferences().gallery_size = index;
    broadcastLayout();
}

void CComContentsWnd::showFolderAgain() {
    // ShowFolder only tests the capacity against 0, so 1000 sets no limit on the entries. Reading
    // the folder again also drops the selection and scrolls to the top.
    if (item_count_ >= 0) ShowFolder(shownFolder(), 1000, filter_kind_, 0);
}

void CComContentsWnd::deleteSelected() {
    std::string parent;
    const std::string name = SplitPath(selected_path_, parent);
    // Only an entry of the shown folder, never a path that leads out of it.
    if (name.empty() || name == "." || name == ".." || parent != folder_) return;
    // The file goes for good, not to a wastebasket: the question names it and says so.
    if (!services_.ask(this, tr("Are you sure you want to delete this file?\n\n%1\n\nIt cannot "
                                "be undone.")
                                 .arg(platform::ShownPath(name))))
        return;
    std::error_code ec;
    // An applet entry is a folder and goes with all it holds; other folders are left alone.
    // symlink_status looks at the link itself, so a link to a folder is removed and its target
    // stays.
    if (IsAppletEntry(selected_path_)) {
        DeleteFolderTree(selected_path_);
        selected_path_.clear();
    } else if (!fs::is_directory(fs::symlink_status(selected_path_, ec))) {
        fs::remove(selected_path_, ec);
    }
    showFolderAgain();
}

void CComContentsWnd::chooseBackground() {
    // Qt keeps one set of custom colours for the whole program, so the list's own are put in
    // before the dialog is made and read back after it.
    for (size_t i = 0; i < custom_colors_.size(); ++i) {
        // Red is in the lowest byte, then green, then blue: 0x0080FF gives red 255, green 128,
        // blue 0.
        const uint32_t c = custom_colors_[i];
        QColorDialog::setCustomColor(
            int(i), QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)));
    }
    const uint32_t b = background_;
    QColorDialog dialog(QColor(int(b & 0xFF), int(b >> 8 & 0xFF), int(b >> 16 & 0xFF)), this);
    if (services_.run_dialog(dialog) == QDialog::Accepted) {
        const QColor chosen = dialog.selectedColor();
        background_ =
            uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    }
    // The custom colours are kept as the dialog leaves them, whichever way it closed.
    for (size_t i = 0; i < custom_colors_.size(); ++i) {
        const QColor c = QColorDialog::customColor(int(i));
        custom_colors_[i] = uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
    }
    viewport()->update();
}

// Menu choices, keys and some double clicks end here. The selection is cleared on the way out, so
// a case must use selected_path_ before it leaves the switch.
void CComContentsWnd::OnCommand(int id) {
    if (id >= ID_CONTENTS_SIZE_32 && id <= ID_CONTENTS_SIZE_128) {
        setCellSize(id - ID_CONTENTS_SIZE_32);
    } else {
        switch (id) {
        case ID_CONTENTS_PLAY: {
            // A path with ".wav" in it goes to play_sound; other sounds are opened by the
            // desktop's program.
            const size_t at = selected_path_.find(".wav");
            if (at != std::string::npos && at > 0)
                services_.play_sound(selected_path_);
            else
                services_.open_file(selected_path_);
            break;
        }
        case ID_CONTENTS_STOP:
            services_.play_sound(std::string());
            break;
        case ID_CONTENTS_OPEN_COMPOSER:
            services_.start_program(programPath("Composer"), {});
            break;
        case ID_CONTENTS_OPEN_ANIMATOR:
            // The path travels as one argument, so blanks in it need no quoting.
            if (!selected_path_.empty())
                services_.start_program(programPath("Animator"), {selected_path_});
            break;
        case ID_CONTENTS_SHOW_NAMES:
            show_names_ = !show_names_;
            viewport()->update();
            ThePreferences().gallery_show_name = show_names_ ? 1 : 0;
            broadcastLayout();
            break;
        case ID_CONTENTS_BACKGROUND:
            chooseBackground();
            break;
        case ID_CONTENTS_DELETE:
            deleteSelected();
            break;
        case ID_CONTENTS_REFRESH:
            showFolderAgain();
            break;
        case ID_CONTENTS_RENAME: {
            CComRenameDlg dialog(folder_, selected_path_, this);
            dialog.SetStopMessage(services_.stop);
            if (services_.run_dialog(dialog) == QDialog::Accepted) showFolderAgain();
            break;
        }
        case ID_CONTENTS_ORIGINAL_SIZE: {
            CComOriginalSizeDlg dialog(selected_path_, this);
            services_.run_dialog(dialog);
            break;
        }
        case ID_CONTENTS_SHOW_STATUS:
            // Flipped first, so that a page asking ShowsStatus() during its layout gets the new
            // value. No layout message follows: SyncDisplaySettings does not carry this flag over,
            // and other lists take it up in LoadSettings.
            show_status_ = !show_status_;
            if (ComContentsHost* page = host()) page->RecalcLayout();
            if (QWidget* page = parentWidget(); page && page->parentWidget())
                page->parentWidget()->update();
            ThePreferences().gallery_show_status = show_status_ ? 1 : 0;
            break;
        case ID_CONTENTS_PREVIEW_APPLET: {
            // The applet's page shows it in the desktop's browser.
            std::string parent;
            const std::string name = SplitPath(selected_path_, parent);
            // The page bears the applet folder's own name: "/w/Clock" leads to
            // "/w/Clock/Clock.html", then to "/w/Clock/Clock.htm". The first that exists is
            // opened; with neither, nothing is.
            for (const char* ending : {".html", ".htm"}) {
                const std::string page = selected_path_ + "/" + name + ending;
                std::error_code ec;
                if (fs::exists(page, ec)) {
                    services_.open_file(page);
                    break;
                }
            }
            break;
        }
        case ID_CONTENTS_OPEN_TEXT:
            services_.open_file(selected_path_);
            break;
        default:
            break;
        }
    }
    ClearSelection();
}

void CComContentsWnd::DropPaths(const std::vector<std::string>& paths) {
    if (item_count_ < 0) return; // no folder shown: nowhere to copy to
    const size_t count = std::min(paths.size(), kMaxDroppedPaths);
    for (size_t i = 0; i < count; ++i) {
        const std::string& path = paths[i];
        // System calls end a path at a zero byte, so a text holding one would name a different
        // file.
        if (path.empty() || path.find('\0') != std::string::npos) continue;
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            if (ComContentsHost* page = host()) page->SelectFolderPath(path);
            continue;
        }
        std::string source_folder;
        const std::string name = SplitPath(path, source_folder);
        // A file dropped back onto the folder it lies in is passed over, as it would be its own
        // target.
        if (name.empty() || sameFolder(source_folder, folder_)) continue;
        const std::string target = folder_ + "/" + name;
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // taken and the question is asked.
        const bool taken = fs::exists(fs::symlink_status(target, ec));
        if (!taken || services_.ask(this, platform::ShownPath(name) + " : " +
                                              tr("\n\nThis file already exists. Do you want to "
                                                 "overwrite it?")))
            if (const QString why = copyInto(path, target); !why.isEmpty())
                services_.stop(this, tr("%1 could not be copied into this folder:\n%2")
                                         .arg(platform::ShownPath(name), why));
        showFolderAgain();
    }
}

void CComContentsWnd::dragEnterEvent(QDragEnterEvent* event) {
    // Web links carry URLs too and are let in here; dropEvent picks out the local files.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CComContentsWnd::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CComContentsWnd::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (paths.size() >= kMaxDroppedPaths) break;
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    }
    if (paths.empty()) return;
    // A file dragged out of this very list comes back as a drop: nothing to copy.
    event->acceptProposedAction();
    DropPaths(paths);
}
