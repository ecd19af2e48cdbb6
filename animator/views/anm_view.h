#pragma once
// The upper pane of an animation window: the animation's logical screen at a zoom, centred
// on the workspace colour, shown by the player or, while a frame is edited, by the frame
// canvas. The view also picks a frame's transparent colour with the mouse and writes the
// status texts of these actions.

#include <QAbstractScrollArea>

#include <functional>
#include <memory>
#include <string>

#include "animator/document/anm_frame_views.h"
#include "platform/messages/message_bus.h"

class AnmPlayerClock;
class CAnmCanvasWnd;
class CAnmDoc;
class CAnmPlayerWnd;
class ImageFrame;

class CAnmView : public QAbstractScrollArea, public CAnmMainView, public platform::MessageTarget {
  public:
    static constexpr int kPlayerId = 1077;
    static constexpr int kCanvasId = 1078;
    enum Shown : int { shownNone = -1, shownPlayer = 0, shownCanvas = 1 };

    /// The player runs on the real clock, or on `clock` when given.
    explicit CAnmView(QWidget* parent = nullptr, std::unique_ptr<AnmPlayerClock> clock = nullptr);
    ~CAnmView() override;

    CAnmDoc* GetAnmDocument() const;
    /// Joins the document's frame list and shows the player.
    void OnInitialUpdate();
    void OnUpdate(platform::CView* sender, intptr_t hint, platform::CObject* object) override;

    void Play();
    void StopPlay() override;
    bool ShowFrameAt(int row) override;
    bool ShowImageFrame(int n) override;
    bool ShowFrame(AnmFrame* frame) override;
    bool ShowFirstFrame() override;
    bool ShowLastFrame() override;
    bool ShowPreviousFrame();
    bool ShowNextFrame();
    /// Picking mode for an image frame: the next left click on the frame makes the colour
    /// under it transparent.
    void BeginPickTransparent(AnmFrame* frame);
    void EndPickTransparent();
    bool IsPicking() const { return m_picking; }
    /// Levels outside -3..3 are ignored.
    void SetZoom(int level);
    int GetZoom() const { return m_zoomLevel; }
    void ShowPlayer();
    void ShowCanvas();
    /// Edits the player's current frame in the canvas, as the document's only selected one.
    void EditCurrentFrame();

    CAnmPlayerWnd* GetPlayer() const { return m_player; }
    CAnmCanvasWnd* GetCanvas() const { return m_canvas; }
    int GetShownWindow() const { return m_shown; }
    /// The zoomed screen in scroll coordinates.
    QRect GetImageRect() const { return QRect(m_imageX, m_imageY, m_imageWidth, m_imageHeight); }
    const std::string& GetStatusText() const { return m_statusText; }
    /// Receives every status text (the main frame's status bar).
    std::function<void(const std::string&)> m_statusSink;

    /// The left button at `point` (viewport coordinates): picks, ends editing or starts it.
    void OnLButtonDown(QPoint point);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void load_display_settings();
    void load_show_active_only();
    void compute_image_size();
    void centre_image();
    /// Scroll ranges for the image and the shown window moved onto it.
    void update_scroll_and_position();
    void mark_both_for_redraw();
    /// Drops the frames the list no longer holds from both windows.
    void forget_removed_frames();
    void set_status(const std::string& text);
    /// The picture pixel under a viewport point in picking mode; false when it misses.
    bool pick_hit(QPoint point, QPoint& pixel) const;
    void update_pick_status(QPoint point);
    void pick(QPoint point);
    platform::LRESULT on_tracker_changed();

    CAnmPlayerWnd* m_player;
    CAnmCanvasWnd* m_canvas;
    int m_zoomLevel = 0;
    int m_shown = shownNone;
    int m_imageX = 0;
    int m_imageY = 0;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    bool m_picking = false;
    std::string m_statusText;
};
