// The canvas's tool modes: entering and leaving them for the tool bars and dialogs, the
// point clicks of the red-eye and cross tools, the position and size panes, the context
// menus and the commands that open the tool panes.

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

#include <utility>
#include <vector>

#include "composer/canvas/composer_view.h"
#include "composer/document/com_image.h"
#include "composer/document/com_object_list.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_commands.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "platform/commands/command_actions.h"

namespace {

/// One item of a context menu: a command, a separator (id 0 without a submenu) or a
/// submenu with its items.
struct MenuItem {
    uint32_t id;
    const char* text;
    std::vector<MenuItem> submenu = {};
};

// fill_menu takes the separator branch before it reads the text, so the null pointer is never
// used.
const MenuItem kSeparator{0, nullptr};

/// The context menu of select mode.
const std::vector<MenuItem>& object_menu() {
    // Built on the first call and kept for the rest of the run, so contextMenuEvent can hold a
    // pointer to the list.
    static const std::vector<MenuItem> items = {
        {ID_EDIT_OBJECT, "Edit &Object..."},
        kSeparator,
        {kCmdCut, "Cu&t"},
        {kCmdCopy, "&Copy"},
        {kCmdPaste, "&Paste"},
        {kCmdDelete, "&Delete"},
        {kCmdDuplicate, "Dup&licate"},
        kSeparator,
        {0,
         "Mov&e",
         {{kCmdMoveToHead, "&Head"},
          {kCmdMoveToEnd, "&End"},
          {kCmdMoveForward, "&Forward"},
          {kCmdMoveBackward, "Bac&kward"}}},
        {0,
         "&Flip",
         {{kCmdFlipVertically, "&Vertically"}, {kCmdFlipHorizontally, "&Horizontally"}}},
        {0,
         "R&otate",
         {{kCmdRotate90Left, "90 &Left"},
          {kCmdRotate90Right, "90 &Right"},
          {kCmdRotate180, "&180"}}},
        {kCmdAlign, "&Align Objects..."},
        kSeparator,
        {kCmdCombine, "&Combine"},
        {kCmdRasterize, "Ra&sterize"},
        {kCmdFitInSize, "Fit in Si&ze"},
        kSeparator,
        {kCmdSaveObject, "Save O&bject..."},
        {kCmdSaveWizard, "Save &Wizard..."},
        kSeparator,
        {ID_OBJECT_PROPERTIES, "Propert&ies"},
    };
    return items;
}

/// The context menu of region mode.
const std::vector<MenuItem>& region_menu() {
    static const std::vector<MenuItem> items = {{ID_REGION_CROP, "&Crop"},
                                                {ID_REGION_CANCEL, "Canc&el Selection"}};
    return items;
}

// Builds one menu level and calls itself for each submenu, so nesting may go to any depth. Command
// entries become actions bound to their id through `actions`.
void fill_menu(QMenu& menu, const std::vector<MenuItem>& items, platform::CommandActions& actions) {
    for (const MenuItem& item : items) {
        // Tested before the id, because a submenu entry such as "Mov&e" also has id 0 and would
        // otherwise become a separator.
        if (!item.submenu.empty()) {
            fill_menu(*menu.addMenu(QObject::tr(item.text)), item.submenu, actions);
        } else if (item.id == 0) {
            menu.addSeparator();
        } else {
            actions.bind(menu.addAction(QObject::tr(item.text)), item.id);
        }
    }
    // Runs once per level, since the recursive call does the same for each submenu.
    actions.watch_menu(&menu);
}

/// The tool pane each tool command shows or hides, by command id.
constexpr std::pair<uint32_t, uint32_t> kToolPanes[] = {{ID_TOOL_PAINT, kPanePaintTool},
                                                        {ID_TOOL_CROP, kPaneCropTool},
                                                        {ID_TOOL_EFFECT, kPaneEffectPalette},
                                                        {ID_TOOL_RED_EYES, kPaneRedEyes}};

} // namespace

// Entering replaces whatever mode is active, while leaving falls back to select mode only if
// `mode` is still the active one. The tracker is updated only when neither early return was taken.
void CComposerView::SetToolMode(int32_t mode, bool enter) {
    CComposerDoc* doc = GetDocument();
    if (enter) {
        // Entering the active mode again is a no-op, so the document's commands are not disabled a
        // second time.
        if (mode_ == mode) return;
        if (mode == kModeCross && doc) doc->SetCommandsEnabled(false);
        mode_ = mode;
    } else {
        // This comes before the mode test, so closing the cross tool gives the commands back even
        // if another tool has become active meanwhile. With paint entered after cross, leaving
        // cross enables the commands and then returns with mode_ still at paint.
        if (mode == kModeCross && doc) doc->SetCommandsEnabled(true);
        // A bar that closes after another tool's bar opened leaves that tool's mode alone.
        if (mode_ != mode) return;
        mode_ = kModeSelect;
    }
    UpdateTracker(true);
}

// Falls back to select mode when the document no longer offers what the active tool works on:
// something paintable for paint, a selected image for red-eye and cross. Other modes are left as
// they are.
void CComposerView::check_mode() {
    const CComposerDoc* doc = GetDocument();
    if (!doc) return;
    check_stroke_target();
    const bool lost = (mode_ == kModePaint && !doc->CanPaint()) ||
                      ((mode_ == kModeRedEye || mode_ == kModeCross) && !doc->GetSelectedImage());
    if (!lost) return;
    mode_ = kModeSelect;
    UpdateTracker(true);
}

// Hit-tests the selected image and returns it with the click relative to the image's position, or
// null if there is no document, no selected image or the click misses. On null `point` keeps its
// old value. With the image at (100, 50), a click at document point (130, 70) gives (30, 20).
CComDib* CComposerView::GetClickedImagePoint(QPoint client, dPoint& point) const {
    const CComposerDoc* doc = GetDocument();
    CComImage* image = doc ? doc->GetSelectedImage() : nullptr;
    if (!image) return nullptr;
    dPoint at(client.x(), client.y());
    ClientToDocPoint(at);
    RECT bound;
    image->GetBoundRect(bound);
    // Right and bottom are exclusive: for a box from 10 to 20, x = 19 hits and x = 20 misses.
    if (at.x < bound.left || at.x >= bound.right || at.y < bound.top || at.y >= bound.bottom)
        return nullptr;
    const dPoint origin = image->GetPosition();
    point = dPoint(at.x - origin.x, at.y - origin.y);
    return image;
}

// Sends the frame the clicked image and point. Any mode other than red-eye sends the cross
// message, so call this only in those two modes.
void CComposerView::tool_click(QPoint client) {
    dPoint point(0, 0);
    CComDib* image = GetClickedImagePoint(client, point);
    auto* frame = dynamic_cast<platform::MessageTarget*>(window());
    if (!image || !frame) return;
    // The message carries the address of a local variable, so the receiver must not keep the
    // pointer after this function returns.
    platform::SendMessage(frame, mode_ == kModeRedEye ? WM_COM_REDEYEAT : WM_COM_CROSSAT,
                          platform::WPARAM(image), platform::LPARAM(&point));
}

// Writes to pane 1, for example "12,34". With `show` false the pane is emptied and the numbers are
// ignored.
void CComposerView::ShowPositionPane(bool show, int32_t x, int32_t y) {
    if (hooks_.set_pane_text)
        hooks_.set_pane_text(1, show ? QString::asprintf("%d,%d", x, y) : QString());
}

// Works like ShowPositionPane, but on pane 2 and in the form "640x480".
void CComposerView::ShowSizePane(bool show, int32_t width, int32_t height) {
    if (hooks_.set_pane_text)
        hooks_.set_pane_text(2, show ? QString::asprintf("%dx%d", width, height) : QString());
}

void CComposerView::run_command(uint32_t id) {
    if (hooks_.router) hooks_.router->Execute(id);
}

// Region tracking gets the event first, and nothing more happens if it takes it. Otherwise a left
// double click opens the object editor in select mode or crops in region mode, except with the
// zoom region type, which has nothing to crop.
void CComposerView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (feed_region_tracking(event)) return;
    if (event->button() != Qt::LeftButton || tracker_.IsTracking()) return;
    if (mode_ == kModeSelect)
        run_command(ID_EDIT_OBJECT);
    else if (mode_ == kModeRegion && select_tool_.GetType() != kRegionTypeZoom)
        OnCommand(ID_REGION_CROP);
}

void CComposerView::contextMenuEvent(QContextMenuEvent* event) {
    // A right press that cancelled a drag asks for no menu.
    const bool cancelled = std::exchange(right_cancelled_, false);
    // The cancel flag was already reset above, so it suppresses one menu at most, even when
    // another condition here also returns.
    if (!hooks_.router || tracker_.IsTracking() || select_tool_.IsTracking() || cancelled) return;
    // The remaining modes have no context menu and yield null.
    const auto* items = mode_ == kModeSelect   ? &object_menu()
                        : mode_ == kModeRegion ? &region_menu()
                                               : nullptr;
    if (!items) return;
    QMenu menu(this);
    auto* actions = new platform::CommandActions(*hooks_.router, &menu);
    fill_menu(menu, *items, *actions);
    // A menu requested from the keyboard has no click to open at, so it appears 5 pixels inside
    // the viewport's top-left corner.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
                          ? viewport()->mapToGlobal(QPoint(5, 5))
                          : event->globalPos();
    // exec runs its own event loop until the menu closes, so the menu on the stack stays alive
    // while it is shown.
    menu.exec(at);
}

// Gives each tool command a handler that asks the frame about its pane and an updater that sets
// the command's enabled and checked state.
void CComposerView::bind_tool_commands() {
    for (auto [id, pane] : kToolPanes) {
        // The values are captured by copy because the handlers run long after the loop variables
        // are gone. The window is looked up at each call, not when the handler is bound.
        on_command(id, [this, pane = pane] {
            if (auto* frame = dynamic_cast<platform::MessageTarget*>(window()))
                platform::SendMessage(frame, WM_COM_SHOWTOOLPANE, platform::WPARAM(pane), 0);
        });
        on_update(id, [this, id = id, pane = pane](platform::CCmdUI& ui) {
            const std::optional<bool> shown =
                hooks_.tool_pane_shown ? hooks_.tool_pane_shown(pane) : std::nullopt;
            const CComposerDoc* doc = GetDocument();
            const bool needs_image = id == ID_TOOL_RED_EYES;
            // `shown` is tested for holding a value, not for being true, so a hidden pane still
            // leaves its command enabled. Without an answer from the hook the command is disabled
            // and unchecked. Only the red-eye tool also needs a selected image.
            ui.Enable(shown && mode_ != kModeCross && doc &&
                      (!needs_image || doc->GetSelectedImage()));
            ui.SetCheck(shown.value_or(false) ? 1 : 0);
        });
    }
}
