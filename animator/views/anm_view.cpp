/*
 * Shows the animation's zoomed screen in a scroll area through two child windows, the player and
 * the canvas, of which at most one is visible; m_shown says which. Document changes arrive in
 * OnUpdate, which drops removed frames, measures the screen again and repaints. compute_image_size
 * sets the zoom factor and the image rectangle, and update_scroll_and_position turns these into
 * scroll ranges and the visible window's place, so the first has to run before the second. Left
 * clicks come from the view itself or as a message from the player, and OnLButtonDown decides
 * whether they pick a colour, end an edit or start one.
 */
#include "animator/views/anm_view.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "animator/document/anm_doc.h"
#include "animator/document/anm_undo_snapshots.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/res/anm_messages.h"
#include "animator/settings/anm_app_preferences.h"
#include "animator/views/anm_canvas_wnd.h"
#include "animator/views/anm_format.h"
#include "animator/views/anm_frame_drop.h"
#include "animator/views/anm_player_wnd.h"
#include "animator/views/anm_view_geometry.h"
#include "platform/messages/main_window.h"

namespace {

// Carries a chosen menu id to the main window in its WPARAM.
constexpr uint32_t kCommand = 0x0111;

// The id travels as the action's data and is what contextMenuEvent sends when the entry is chosen.
struct MenuEntry {
    uint32_t id;
    const char* text;
};

} // namespace

// Both windows are children of the viewport, so their geometry is in viewport coordinates. They
// get no frames here; that waits for OnInitialUpdate, when the view has a document.
CAnmView::CAnmView(QWidget* parent, std::unique_ptr<AnmPlayerClock> clock)
    : QAbstractScrollArea(parent), m_player(new CAnmPlayerWnd(viewport(), std::move(clock))),
      m_canvas(new CAnmCanvasWnd(viewport())) {
    m_player->hide();
    m_canvas->hide();
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    m_player->setObjectName(QString::number(kPlayerId));
    m_canvas->setObjectName(QString::number(kCanvasId));
    // Both windows report back to this view, through the two message handlers registered at the
    // end of this constructor.
    m_player->m_clickTarget = this;
    m_canvas->m_tracker.m_notify = this;
    // Without tracking, Qt delivers moves only while a button is held, and the picking status has
    // to follow a hovering pointer.
    viewport()->setMouseTracking(true);
    // The field around the screen has the workspace colour.
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    load_display_settings();
    load_show_active_only();
    on_message(WM_ANM_TRACKERCHANGED,
               [this](platform::WPARAM, platform::LPARAM) { return on_tracker_changed(); });
    on_message(kPlayerClickMessage, [this](platform::WPARAM, platform::LPARAM point) {
        OnLButtonDown(QPoint(platform::PointX(point), platform::PointY(point)));
        return 0;
    });
}

CAnmView::~CAnmView() = default;

CAnmDoc* CAnmView::GetAnmDocument() const {
    return static_cast<CAnmDoc*>(GetDocument());
}

// Reads the preferences anew on each call, so a window that was hidden during a change catches up
// when ShowPlayer or ShowCanvas calls this.
void CAnmView::load_display_settings() {
    const CAnmPreferences& preferences = AnmAppPreferences();
    m_player->LoadGridSettings(preferences);
    m_canvas->LoadGridSettings(preferences);
    m_canvas->m_tracker.m_snap = preferences.snap_grid;
}

void CAnmView::load_show_active_only() {
    const bool on = AnmAppPreferences().show_active_only;
    m_player->m_showActiveOnly = on;
    m_canvas->m_showActiveOnly = on;
}

// Does nothing until the view belongs to a document. Both windows get the address of the
// document's own frame list.
void CAnmView::OnInitialUpdate() {
    CAnmDoc* doc = GetAnmDocument();
    if (!doc) return;
    m_player->SetFrameList(&doc->GetFrames());
    m_canvas->SetFrameList(&doc->GetFrames());
    m_canvas->m_doc = doc;
    compute_image_size();
    // With shownNone, ShowPlayer takes its full path instead of returning early, so the player is
    // placed with the size just computed.
    m_shown = shownNone;
    ShowPlayer();
}

// The screen size comes from the attribute frame. Without one it is 0 by 0, and the empty image
// rectangle then contains no click. A 100 by 50 screen at level -1 has the factor 0.5 and becomes
// 50 by 25. Scroll bars and windows are left as they are, so a caller follows up with
// update_scroll_and_position or ShowPlayer.
void CAnmView::compute_image_size() {
    const double factor = AnmZoomFactor(m_zoomLevel);
    m_player->m_zoom = factor;
    m_canvas->m_zoom = factor;
    const AttributeFrame* attribute = m_player->GetAttributeFrame();
    const QSize size = attribute
                           ? ZoomedScreenSize(attribute->GetWidth(), attribute->GetHeight(), factor)
                           : QSize(0, 0);
    m_imageWidth = size.width();
    m_imageHeight = size.height();
    centre_image();
}

void CAnmView::centre_image() {
    m_imageX = CentredOffset(viewport()->width(), m_imageWidth);
    m_imageY = CentredOffset(viewport()->height(), m_imageHeight);
}

// The visible window has the size of the whole image and is shifted by the scroll position. An
// image 500 wide in a viewport 300 wide gives the range 0 to 200, and at 200 the window's left
// edge lies at -200. An image that fits gets the range 0 to 0 and stays at its centred offset.
void CAnmView::update_scroll_and_position() {
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, m_imageWidth - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setRange(0, std::max(0, m_imageHeight - client.height()));
    verticalScrollBar()->setPageStep(client.height());
    QWidget* shown = m_shown == shownPlayer   ? static_cast<QWidget*>(m_player)
                     : m_shown == shownCanvas ? static_cast<QWidget*>(m_canvas)
                                              : nullptr;
    if (!shown) return;
    // The positions are read only now, because setting a smaller range above can clamp them.
    shown->setGeometry(m_imageX - horizontalScrollBar()->value(),
                       m_imageY - verticalScrollBar()->value(), m_imageWidth, m_imageHeight);
    shown->update();
}

void CAnmView::mark_both_for_redraw() {
    m_player->MarkRedraw();
    m_canvas->MarkRedraw();
}

// Must run before the windows are repainted, so that neither keeps showing a frame the document no
// longer has. The player falls back to the first frame; the canvas is emptied and, if it was the
// visible window, gives way to the player.
void CAnmView::forget_removed_frames() {
    CAnmDoc* doc = GetAnmDocument();
    if (!doc) return;
    if (m_player->GetCurrentFrame() && !doc->FindFrame(m_player->GetCurrentFrame())) {
        m_player->Stop();
        m_player->ShowFirstFrame();
    }
    if (m_canvas->GetCurrentFrame() && !doc->FindFrame(m_canvas->GetCurrentFrame())) {
        m_canvas->SetCurrentFrame(nullptr);
        if (m_shown == shownCanvas) ShowPlayer();
    }
}

void CAnmView::OnUpdate(platform::CView*, intptr_t hint, platform::CObject* object) {
    switch (hint) {
    case kAnmHintInitial:
    case kAnmHintListChanged:
    case kAnmHintInserted:
        forget_removed_frames();
        compute_image_size();
        update_scroll_and_position();
        mark_both_for_redraw();
        viewport()->update();
        m_player->update();
        m_canvas->update();
        break;
    case kAnmHintFrameChanged:
        // The attribute frame holds the screen size, so a change to it also moves the image; for
        // other frames a redraw is enough.
        if (object && static_cast<AnmFrame*>(object)->IsAttribute()) {
            compute_image_size();
            update_scroll_and_position();
        }
        mark_both_for_redraw();
        m_player->update();
        m_canvas->update();
        break;
    case kAnmHintDisplay:
        load_display_settings();
        // During playback the new settings are loaded, but no repaint is requested here.
        if (!m_player->IsPlaying()) {
            m_player->update();
            m_canvas->update();
        }
        break;
    case kAnmHintShowActive:
        load_show_active_only();
        mark_both_for_redraw();
        if (!m_player->IsPlaying()) {
            m_player->update();
            m_canvas->update();
        }
        break;
    default:
        break;
    }
}

void CAnmView::Play() {
    ShowPlayer();
    m_player->Start();
}

// The early return matters while a frame is being edited: a stop with nothing playing must not
// replace the canvas with the player.
void CAnmView::StopPlay() {
    if (!m_player->IsPlaying()) return;
    ShowPlayer();
    m_player->Stop();
}

// Like the other navigation methods below, this brings the player back first, so an edit display
// ends even when the requested frame can't be shown and the result is false.
bool CAnmView::ShowFrameAt(int row) {
    ShowPlayer();
    return m_player->ShowFrameAt(row);
}

bool CAnmView::ShowImageFrame(int n) {
    ShowPlayer();
    return m_player->ShowImageFrame(n);
}

bool CAnmView::ShowFrame(AnmFrame* frame) {
    ShowPlayer();
    return m_player->SetCurrentFrame(frame);
}

bool CAnmView::ShowFirstFrame() {
    ShowPlayer();
    return m_player->ShowFirstFrame();
}

bool CAnmView::ShowLastFrame() {
    ShowPlayer();
    return m_player->ShowLastFrame();
}

bool CAnmView::ShowPreviousFrame() {
    ShowPlayer();
    return m_player->ShowPreviousFrame();
}

bool CAnmView::ShowNextFrame() {
    ShowPlayer();
    return m_player->ShowNextFrame();
}

// Null and non-image frames are ignored. Playback stops first so that the chosen frame stays
// current while the user aims.
void CAnmView::BeginPickTransparent(AnmFrame* frame) {
    if (!frame || !frame->IsImage()) return;
    StopPlay();
    ShowFrame(frame);
    m_picking = true;
    // The grab sends clicks and moves over the player window to the viewport too, where the view
    // handles them. It lasts until EndPickTransparent.
    viewport()->grabMouse();
    set_status(LoadAnmString(IDS_ANM_PICK_PROMPT));
}

// May be called when no pick is running: only the mouse release depends on m_picking, while the
// cursor and the idle text are restored either way.
void CAnmView::EndPickTransparent() {
    if (m_picking) viewport()->releaseMouse();
    m_picking = false;
    viewport()->unsetCursor();
    set_status(LoadAnmString(IDS_ANM_IDLE_STATUS));
}

void CAnmView::SetZoom(int level) {
    if (!IsAnmZoomLevel(level)) return;
    // Stored first because compute_image_size derives the factor from it; level 2, for example,
    // gives 3.
    m_zoomLevel = level;
    compute_image_size();
    update_scroll_and_position();
    mark_both_for_redraw();
    m_canvas->SetCurrentFrame(m_canvas->GetCurrentFrame());
}

void CAnmView::ShowPlayer() {
    if (m_shown == shownPlayer) return;
    // Set before update_scroll_and_position, which uses it to choose the window to place.
    m_shown = shownPlayer;
    m_player->show();
    m_canvas->hide();
    load_display_settings();
    load_show_active_only();
    update_scroll_and_position();
    m_player->MarkRedraw();
}

// Chooses no frame itself; EditCurrentFrame hands one to the canvas before calling this.
void CAnmView::ShowCanvas() {
    if (m_shown == shownCanvas) return;
    m_shown = shownCanvas;
    m_player->hide();
    m_canvas->show();
    load_display_settings();
    load_show_active_only();
    update_scroll_and_position();
    m_canvas->MarkRedraw();
}

void CAnmView::EditCurrentFrame() {
    if (m_shown == shownCanvas) return;
    StopPlay();
    CAnmDoc* doc = GetAnmDocument();
    // Read after StopPlay, so the edit takes the frame on which playback ended.
    ImageFrame* frame = m_player->GetCurrentFrame();
    if (!doc || !frame) return;
    const int row = doc->GetFrameIndex(frame);
    // Leaves before the selection is touched when the document doesn't list the frame.
    if (row < 0) return;
    // Row -1 addresses all rows, which leaves the frame selected below as the only one.
    doc->SelectRow(-1, false);
    doc->SetCaretIndex(row);
    doc->SelectRow(row, true);
    m_canvas->SetCurrentFrame(frame);
    ShowCanvas();
}

void CAnmView::set_status(const std::string& text) {
    m_statusText = text;
    if (m_statusSink) m_statusSink(text);
}

// Adds the scroll position to the viewport point, since GetImageRect is in scroll coordinates: at
// scroll 40, x 10 becomes 50. Points outside the viewport are refused first, because the grabbed
// mouse also reports positions beyond its edges. On false, `pixel` is unchanged.
bool CAnmView::pick_hit(QPoint point, QPoint& pixel) const {
    ImageFrame* frame = m_player->GetCurrentFrame();
    if (!frame || !viewport()->rect().contains(point)) return false;
    const QPoint scrolled =
        point + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const vImageHandle& picture = frame->GetPicture();
    const AnmFramePlace place{frame->GetLeft(),   frame->GetTop(), frame->GetWidth(),
                              frame->GetHeight(), picture.width(), picture.height()};
    return PickPicturePixel(scrolled, GetImageRect(), AnmZoomFactor(m_zoomLevel), place, pixel);
}

void CAnmView::update_pick_status(QPoint point) {
    QPoint pixel;
    if (!pick_hit(point, pixel)) {
        viewport()->setCursor(Qt::ForbiddenCursor);
        set_status(LoadAnmString(IDS_ANM_PICK_PROMPT));
        return;
    }
    viewport()->setCursor(Qt::CrossCursor);
    ImageFrame* frame = m_player->GetCurrentFrame();
    const int index = frame->GetPicture().loader().pixel_index(pixel.x(), pixel.y());
    dColormap colormap;
    frame->GetPalette(colormap);
    int r = 0, g = 0, b = 0;
    // An index outside the palette is shown with the colour 0, 0, 0 instead of reading past the
    // colormap.
    if (index >= 0 && index < colormap.size()) {
        r = colormap[index].r;
        g = colormap[index].g;
        b = colormap[index].b;
    }
    set_status(FormatAnmString(IDS_ANM_PICK_STATUS, pixel.x(), pixel.y(), index, r, g, b));
}

void CAnmView::pick(QPoint point) {
    QPoint pixel;
    ImageFrame* frame = m_player->GetCurrentFrame();
    CAnmDoc* doc = GetAnmDocument();
    if (frame && doc && pick_hit(point, pixel)) {
        // Built before the index changes, since a snapshot taken afterwards would already hold the
        // new one. It is discarded if SetTransparentIndex returns false, so such a click adds no
        // undo step.
        auto action = std::make_unique<CAnmUndoImageFrame>(frame);
        if (frame->SetTransparentIndex(
                frame->GetPicture().loader().pixel_index(pixel.x(), pixel.y()))) {
            // The properties bar shows the new index at its next update.
            doc->RequestReload();
            doc->FrameChanged(frame);
            doc->AddUndoAction(std::move(action));
            doc->CommitUndoStep();
        }
    }
    // One click ends the mode, whether it hit the frame or missed it.
    EndPickTransparent();
}

// Picking comes first, so a click during it neither starts nor ends an edit. While the canvas is
// shown, a click that reaches the view returns to the player.
void CAnmView::OnLButtonDown(QPoint point) {
    if (m_picking) {
        pick(point);
        return;
    }
    if (m_shown == shownCanvas) {
        ShowPlayer();
        return;
    }
    const QPoint scrolled =
        point + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // Clicks on the field around the screen do nothing.
    if (m_shown == shownPlayer && GetImageRect().contains(scrolled)) EditCurrentFrame();
}

void CAnmView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // The right button leaves picking mode without changing the frame.
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(point);
    else if (event->button() == Qt::RightButton && m_picking)
        EndPickTransparent();
    QAbstractScrollArea::mousePressEvent(event);
}

void CAnmView::mouseMoveEvent(QMouseEvent* event) {
    if (m_picking) update_pick_status(event->position().toPoint());
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CAnmView::contextMenuEvent(QContextMenuEvent* event) {
    static constexpr MenuEntry kPlay[] = {
        {32777, "&Start"},
        {32778, "S&top"},
        {32779, "Show &First Frame"},
        {32780, "Show &Previous Frame"},
        {32781, "Show &Next Frame"},
        {32782, "Show &Last Frame"},
    };
    static constexpr MenuEntry kZoomIn[] = {{32835, "x &2"}, {32836, "x &3"}, {32837, "x &4"}};
    static constexpr MenuEntry kZoomOut[] = {
        {32838, "x 1/&2"}, {32839, "x 1/&3"}, {32840, "x 1/&4"}};
    static constexpr MenuEntry kGrid[] = {{32810, "Show &Grid"}, {32811, "Snap to G&rid"}};
    QMenu menu(this);
    auto add = [](QMenu* to, const MenuEntry& entry) {
        to->addAction(QString::fromUtf8(entry.text))->setData(entry.id);
    };
    for (const MenuEntry& entry : kPlay)
        add(&menu, entry);
    menu.addSeparator();
    QMenu* in = menu.addMenu(QStringLiteral("Zoom &in"));
    for (const MenuEntry& entry : kZoomIn)
        add(in, entry);
    QMenu* out = menu.addMenu(QStringLiteral("Zoom &Out"));
    for (const MenuEntry& entry : kZoomOut)
        add(out, entry);
    add(&menu, {32797, "&Actual Size"});
    menu.addSeparator();
    for (const MenuEntry& entry : kGrid)
        add(&menu, entry);
    // The commands belong to the main window, which routes them.
    if (QAction* chosen = menu.exec(event->globalPos()))
        platform::SendMessage(platform::GetMainWindow(), kCommand,
                              platform::WPARAM(chosen->data().toUInt()), 0);
}

// The image size depends on the screen and the zoom alone, so a resize only centres it again and
// adjusts the scroll ranges.
void CAnmView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    centre_image();
    update_scroll_and_position();
}

// The deltas are unused because the window's place is computed from the absolute scroll positions.
void CAnmView::scrollContentsBy(int, int) {
    update_scroll_and_position();
}

platform::LRESULT CAnmView::on_tracker_changed() {
    if (m_shown == shownCanvas && m_canvas->IsTracking() && m_canvas->GetCurrentFrame()) {
        const ImageFrame& frame = *m_canvas->GetCurrentFrame();
        const RECT track = m_canvas->GetTrackRect();
        // A move shows the frame's left and top beside those of the tracked rectangle; other kinds
        // show width and height, so a track from 10 to 60 counts as 50.
        if (m_canvas->m_tracker.m_lastKind == CAnmSnapTracker::kindMove)
            set_status(FormatAnmString(IDS_ANM_MOVE_STATUS, frame.GetLeft(), frame.GetTop(),
                                       track.left, track.top));
        else
            set_status(FormatAnmString(IDS_ANM_RESIZE_STATUS, frame.GetWidth(), frame.GetHeight(),
                                       track.right - track.left, track.bottom - track.top));
        return 0;
    }
    set_status(LoadAnmString(IDS_ANM_IDLE_STATUS));
    return 0;
}

// An enter event is also a move event in Qt, so both go through the same check.
void CAnmView::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

// The main view has no rows: dropped frames go to the insert position.
void CAnmView::dragMoveEvent(QDragMoveEvent* event) {
    AcceptFrameDrag(event, GetAnmDocument());
}

void CAnmView::dropEvent(QDropEvent* event) {
    if (CAnmDoc* doc = GetAnmDocument()) DropFrames(event, doc, doc->GetInsertPosition());
}
