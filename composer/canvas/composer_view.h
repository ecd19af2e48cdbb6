#pragma once
// The composer's canvas window: a canvas view over the program's one document. Its buffer
// holds the rendered canvas with the grid drawn over it; document changes arrive as update
// hints and repaint only what they touched. Zoom and grid commands are handled here.

#include <QCursor>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "composer/canvas/com_paint_engine.h"
#include "composer/canvas/com_rect_tracker.h"
#include "composer/canvas/com_select_tool.h"
#include "composer/canvas/com_view.h"
#include "platform/commands/command_router.h"
#include "platform/messages/message_bus.h"
#include "platform/messages/window_timers.h"
#include "toolkit/undo/undo_manager.h"

class CComDib;
class CComObList;
class CComObjectPropSheet;
class CComPropFrame;
class QMimeData;
class CComposerDoc;

/// The main window's title: the document's title with Qt's modified mark "[*]" and the
/// application's name, with the zoom in parentheses when it is not actual size.
QString ZoomedTitle(const std::string& document_title, const std::string& application,
                    int32_t zoom);

/// The status text of a tracking change: kind 1 move, 2 resize, 4 rotate (angle in tenths
/// of a degree); empty for another kind.
QString TrackStatusText(int kind, const RECT& start, const RECT& current, int angle);

/// Tool modes of the composer view.
enum ComToolMode : int32_t {
    kModeSelect = 0,
    kModePaint = 1,
    kModeRegion = 2,
    kModeColorTone = 4,
    kModeBrightness = 5,
    kModeDropShadow = 6,
    kModeRedEye = 7,
    kModeCross = 8,
    kModeButtonEffect = 9,
};

/// What the view needs of the program around it. The canvas does not link the frame or the
/// bars, so the program hands these in; a missing one leaves its feature out.
struct ComViewHooks {
    /// Writes status pane 0 (the message pane), 1 (position) or 2 (size).
    std::function<void(int pane, const QString& text)> set_pane_text;
    /// The program's command routing: the context menus' items and the double-click run
    /// through it and take their enabled and checked states from it.
    platform::CommandRouter* router = nullptr;
    /// The state of a tool pane (ComToolPane): empty when the program has no such pane,
    /// else whether it is shown.
    std::function<std::optional<bool>(uint32_t pane)> tool_pane_shown;
    /// The template gallery's current page while its bar is shown, for gallery drops.
    std::function<std::optional<int>()> gallery_page;
    /// The gallery's logo text, which a logo template dropped from the gallery takes.
    std::function<std::string()> gallery_text;
    /// The Crop bar's fuzziness (0 to 10): how far a crop grows its cut and softens its
    /// edge. Without it crops are sharp.
    std::function<int()> crop_fuzziness;
    /// The modal dialog of a tool mode (colour tone, brightness, drop shadow, button
    /// effect): a function that runs it and reports the picture's changes to the view it is
    /// given; empty when the program has no dialog for that mode.
    std::function<std::function<void(platform::MessageTarget& view)>(int32_t mode)> tool_dialog;
    /// The Paint Tool bar's settings for a press (type, tip, transparency, tolerance) and
    /// the kind of the press (ComPaintKind). Without it paint mode paints nothing.
    std::function<int32_t(CComPaintSettings&)> paint_settings;
    /// The Color Palette bar's foreground and background colours (0x00BBGGRR).
    std::function<void(uint32_t& foreground, uint32_t& background)> palette_colors;
};

class CComposerView : public CComView, public platform::CCmdTarget, public platform::MessageTarget {
  public:
    explicit CComposerView(QWidget* parent = nullptr);

    CComposerDoc* GetDocument() const;

    /// A buffer of the document's canvas size, centred, at actual size, fully rendered.
    void OnInitialUpdate() override;
    /// The document's canvas inside `rect` (null: all of it), then the grid when it is shown.
    void RenderRect(const RECT* rect) override;
    void OnUpdate(platform::CView* sender, intptr_t hint, platform::CObject* object) override;

    /// Sets a zoom level and lays the view out again around the window's centre; nothing
    /// when it is already set.
    void ZoomTo(int32_t zoom);
    /// One zoom level in (direction > 0) or out, keeping the document point under `anchor`
    /// (client coordinates) in place; beeps and changes nothing beyond the last level.
    void ZoomStep(int direction, QPoint anchor);
    /// The zoom-at message: 1 in, -1 out, 0 actual size (beeps when already there), then the
    /// document point is scrolled to the window's centre.
    void ZoomAt(int direction, dPoint doc);

    void SetHooks(ComViewHooks hooks) { hooks_ = std::move(hooks); }

    int32_t GetMode() const { return mode_; }
    /// Enters (`enter`) or leaves a tool mode for the bar or dialog that owns it; the cross
    /// mode holds the document's commands while it runs.
    void SetToolMode(int32_t mode, bool enter);
    /// The selected picture when the document point under `client` lies in its bounding
    /// rectangle, with `point` set relative to the picture's top-left; else null.
    CComDib* GetClickedImagePoint(QPoint client, dPoint& point) const;
    /// Status pane 1 shows "x,y"; empty without `show`.
    void ShowPositionPane(bool show, int32_t x, int32_t y);
    /// Status pane 2 shows "widthxheight"; empty without `show`.
    void ShowSizePane(bool show, int32_t width, int32_t height);
    /// Properties: the object property sheet for the one selected object, run modally.
    void OnObjectProperties();
    /// Apply or OK of the property sheet: the page's values go into the selected object as
    /// one undo step (none when nothing changed).
    void ApplyObjectProperties();
    CComObjectPropSheet* GetPropertySheet() const { return property_sheet_; }
    /// The logo, button and photo-frame property windows: the window of the one selected
    /// object's kind loads the object when `show` is set or it is shown already (made
    /// first when needed); the others are hidden. `show` also shows the chosen window.
    void ShowStyleProperties(bool show);
    /// Makes the floating property window of a kind (1 logo, 2 button, 3 photo frame),
    /// centred over the view; null when it cannot be made.
    CComPropFrame* CreatePropFrame(int kind);
    /// The property window of a kind, null before its first use.
    CComPropFrame* GetPropFrame(int kind) const;
    /// A page of a property window changed: the one selected object takes it as one undo
    /// step. The answer is the logo's font height from before the change when `lParam`
    /// asks for it, else 0.
    platform::LRESULT ApplyStyleProperties(platform::WPARAM wParam, platform::LPARAM lParam);
    /// The tracker's handle size: handles and outlines around a changed object are
    /// repainted with it.
    int DirtyMargin() const override;
    /// The selection's tracker, in client coordinates.
    const CComRectTracker& GetTracker() const { return tracker_; }
    /// Back to select mode with an empty tracker.
    void ResetMode();
    /// An empty tracker whose minimum size is one document pixel.
    void ResetTracker();
    /// Rebuilds the tracker from the selection; with `invalidate` repaints where it was and
    /// where it is now.
    void UpdateTracker(bool invalidate);
    /// 1 with snap to grid on, else 2 above actual size (whole document pixels), else 0.
    int32_t TrackerSnapMode() const;
    /// Gives the main window the document's title with the zoom.
    void UpdateTitle();
    /// Pastes dropped data at the client point with the current paste mode (as objects
    /// unless the drop menu chose another); false when the document reads nothing.
    bool DropAt(const QMimeData* data, QPoint client);
    /// The region tool of region mode.
    const CComSelectTool& GetSelectTool() const { return select_tool_; }
    /// Cuts the canvas under the region out as a new picture, placed 20 pixels right and
    /// down of it, as one undo step; the region is cleared in any case.
    void Crop();
    /// Chooses how the region tool draws (ComRegionType); a change of tracker clears the
    /// region.
    void SetRegionType(int32_t type);
    /// Clears the region and empties the position and size panes.
    void CancelRegion();
    /// Writes the tracking's change to the main window's status bar; without `show`, the
    /// idle prompt.
    void ShowTrackStatus(bool show, int kind, const RECT& start, const RECT& current, int angle);
    /// Shows a text in the main window's message pane (status pane 0).
    void ShowStatusText(const QString& text);
    /// The paint tool that paint mode drives.
    CComPaintEngine& GetPaintEngine() { return paint_engine_; }
    /// The view's window timers; timer 1 stamps the air brush again while the pointer rests
    /// during a stroke, and stops when the engine has nothing to stamp.
    void OnTimer(uint32_t id);
    bool IsRepeatTimerRunning() const;
    /// Whether a paint stroke or shape holds the mouse.
    bool IsPainting() const { return painting_; }

  protected:
    /// Ctrl with the wheel zooms around the point under the mouse; the plain wheel scrolls.
    void wheelEvent(QWheelEvent* event) override;
    /// The canvas, then the tracker over it.
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    /// Connects the paint engine to the hooks and makes the window timers.
    void bind_paint();
    /// A press in paint mode: a new picture when nothing is selected, the undo step of the
    /// stroke, then the engine's press.
    void paint_press(QPoint client, Qt::KeyboardModifiers modifiers);
    /// A move in paint mode: continues the stroke while it holds the mouse, else the cursor
    /// and the hover text.
    void paint_move(QPoint client, Qt::KeyboardModifiers modifiers);
    void paint_release(QPoint client, Qt::KeyboardModifiers modifiers);
    /// The document and logical points of a client point, snapped to the grid when the grid
    /// snaps, the tool `snaps` and Alt is up.
    void paint_points(QPoint client, Qt::KeyboardModifiers modifiers, bool snaps, dPoint& doc,
                      dPoint& logical) const;
    /// Ends a stroke whose picture left the document.
    void check_stroke_target();
    /// The commands of region mode: Crop and Cancel Selection.
    void bind_region_commands();
    /// A press in region mode: a new region, a change of the region, or a zoom click.
    void region_press(QPoint client, Qt::KeyboardModifiers modifiers);
    /// Repaints what a finished region tracking changed and shows the region's place and
    /// size.
    void end_region_tracking();
    /// Whether the region, in document coordinates, meets the canvas.
    bool region_meets_canvas() const;
    /// The region's place and size in the position and size panes.
    void show_region_panes();
    /// Feeds a mouse event to the running region tracking; false when none runs.
    bool feed_region_tracking(QMouseEvent* event);
    /// The selection's union in the position and size panes (empty without a selection).
    void show_selection_panes();
    /// The private messages the frame, the bars and the tools send to the view.
    void bind_messages();
    /// The Properties command and the sheet's message.
    void bind_property_commands();
    /// Edit Object and the property windows' message.
    void bind_style_commands();
    /// The selected object when exactly one is selected; else null.
    CComDib* single_selection() const;
    /// The commands that open the tool panes.
    void bind_tool_commands();
    /// The commands that run the tool dialogs (colour tone, brightness, shadow, button).
    void bind_dialog_commands();
    /// Runs the dialog of a tool mode with that mode set, then returns to the mode before.
    void run_tool_dialog(int32_t mode);
    /// A click of the red-eye or cross tool: the frame passes the picture and the point on
    /// to the tool's bar or dialog.
    void tool_click(QPoint client);
    /// After every document change: a tool mode whose object went away ends.
    void check_mode();
    /// Applies a change reported by a tool: repaints its area and tells the other views.
    platform::LRESULT object_changed(CComDib* object, const RECT* rect);
    /// A paint stroke's progress: repaints what the selected picture's stamps changed.
    platform::LRESULT paint_progress(platform::WPARAM finished);
    /// Makes the canvas the given size and lays the view out again.
    void set_canvas_size(int32_t width, int32_t height);
    /// Runs a command through the program's command items.
    void run_command(uint32_t id);
    /// The drop menu: false for Cancel or no choice, else the paste mode it chose.
    bool choose_paste_mode(QPoint global);
    /// A press in select mode: picks objects and starts tracking the selection.
    void select_press(QPoint client, Qt::KeyboardModifiers modifiers);
    /// Applies a finished tracking to the selection as one undo step (or none).
    void end_tracking(int result);
    /// A change of the tracker: the objects follow it when the preference asks for it, and
    /// the status bar shows the change.
    void track_feedback(int kind, int angle);
    /// Moves or reshapes the selection to the tracker's shape at fast quality.
    void follow_tracker(CComObList& selection);
    /// The document pixels one view pixel covers across while zoomed out (else 1): a drag
    /// warps its live picture at that scale.
    int32_t preview_step() const;
    /// Starts a copy drag of the selection after a move left the main window.
    void drag_selection_out();
    /// Moves the selection by whole document pixels as one undo step.
    void nudge_selection(int32_t dx, int32_t dy);
    /// Undo actions that remember the selection before a change.
    void remember_selection();
    /// Repaints the old and new document rectangles of a change.
    void flush_rects(const RECT& before, const RECT& after);
    void bind_commands();
    /// The next zoom level in the direction, or 0 beyond the last one.
    static int32_t next_zoom(int32_t zoom, int direction);
    QPoint client_centre() const;

    /// Wheel turns not yet spent on a zoom step (high-resolution wheels send fractions).
    int wheel_rest_ = 0;
    CComRectTracker tracker_;
    /// The selection's union when the last tracking began, document coordinates.
    RECT track_start_ = {0, 0, 0, 0};
    int32_t mode_ = kModeSelect;
    ComViewHooks hooks_;
    /// Made on first use; a child window of the view, so it goes with it.
    CComObjectPropSheet* property_sheet_ = nullptr;
    /// The logo, button and photo-frame property windows, made on first use; child windows
    /// of the view.
    CComPropFrame* prop_frames_[3] = {nullptr, nullptr, nullptr};
    /// Set when a right press cancelled a drag, so the context menu it also asks for stays
    /// closed.
    bool right_cancelled_ = false;
    /// Whether the buffer holds the grid, to redraw only when a grid change shows.
    bool grid_shown_ = false;
    QCursor red_eye_cursor_;
    QCursor cross_cursor_;
    /// The gallery's logo text kept at drag-enter for the drop.
    std::string paste_text_;
    /// The drag was last seen with the right button held: the window system reports the
    /// drop itself after the button's release.
    bool right_button_drag_ = false;
    /// How a drop pastes: -1 as objects, 2 fitted into the selection, 3 into the background.
    int paste_mode_ = -1;
    /// The transforms of the tracked objects, committed as one step when tracking changed
    /// them.
    CQarUndoManager::Step track_actions_;
    CComSelectTool select_tool_;
    /// Where the region was drawn, and the scroll position, when its tracking began.
    RECT region_drawn_start_ = {0, 0, 0, 0};
    dPoint region_scroll_start_ = {0, 0};
    CComPaintEngine paint_engine_;
    /// Whether the running stroke follows the grid; taken at its press.
    bool stroke_snaps_ = false;
    bool painting_ = false;
    platform::WindowTimers* timers_ = nullptr;
};
