#pragma once
// The composer's canvas window: a canvas view over the program's one document. Its buffer
// holds the rendered canvas with the grid drawn over it; document changes arrive as update
// hints and repaint only what they touched. Zoom and grid commands are handled here.

#include <QString>

#include <string>

#include "composer/canvas/com_rect_tracker.h"
#include "composer/canvas/com_view.h"
#include "platform/command_router.h"
#include "platform/message_bus.h"
#include "toolkit/undo/undo_manager.h"

class CComObList;
class QMimeData;
class CComposerDoc;

/// The main window's title: the document's title and the application's name, with the zoom
/// in parentheses when it is not actual size.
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

    int32_t GetMode() const { return mode_; }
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
    /// Writes the tracking's change to the main window's status bar; without `show`, the
    /// idle prompt.
    void ShowTrackStatus(bool show, int kind, const RECT& start, const RECT& current, int angle);

  protected:
    /// Ctrl with the wheel zooms around the point under the mouse; the plain wheel scrolls.
    void wheelEvent(QWheelEvent* event) override;
    /// The canvas, then the tracker over it.
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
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
    /// How a drop pastes: -1 as objects, 2 fitted into the selection, 3 into the background.
    int paste_mode_ = -1;
    /// The transforms of the tracked objects, committed as one step when tracking changed
    /// them.
    CQarUndoManager::Step track_actions_;
};
