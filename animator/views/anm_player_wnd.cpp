/*
 * Steps through a frame list and plays it, passing over frames that are not images. The Show
 * methods go through SetCurrentFrame, which only marks the screen images stale; rebuild redraws
 * them from the list when a paint, GetFrameImage or Start needs them. During play, tick instead
 * disposes of the frame on screen, composites the next one over the result and arms the clock
 * again. Both paths share the frame image and the background image.
 */
#include "animator/views/anm_player_wnd.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "animator/document/attribute_frame.h"
#include "animator/document/frame_drawing.h"
#include "animator/document/image_frame.h"
#include "animator/utils/image_drawing.h"
#include "core/model/image.h"
#include "core/pixels/fill_image.h"
#include "platform/idle/idle_updates.h"
#include "platform/messages/message_bus.h"

CAnmPlayerWnd::CAnmPlayerWnd(QWidget* parent, std::unique_ptr<AnmPlayerClock> clock)
    : CAnmImageWnd(parent), m_clock(clock ? std::move(clock) : std::make_unique<AnmSteadyClock>()) {
}

CAnmPlayerWnd::~CAnmPlayerWnd() {
    // The armed callback captures this window, so it must not fire once destruction has begun.
    m_clock->Disarm();
}

int CAnmPlayerWnd::position_of(const AnmFrame* frame) const {
    if (!m_frames || !frame) return -1;
    const auto it = std::find(m_frames->begin(), m_frames->end(), frame);
    return it == m_frames->end() ? -1 : int(it - m_frames->begin());
}

int CAnmPlayerWnd::next_image_position(int from) const {
    if (!m_frames) return -1;
    for (int i = from + 1; i < int(m_frames->size()); ++i)
        if ((*m_frames)[size_t(i)]->IsImage()) return i;
    return -1;
}

bool CAnmPlayerWnd::SetFrameList(const std::vector<AnmFrame*>* frames) {
    const bool found = take_frame_list(frames);
    m_current = nullptr;
    const int first = next_image_position(-1);
    if (first >= 0) {
        m_current = static_cast<ImageFrame*>((*m_frames)[size_t(first)]);
        m_redraw = true;
    }
    return found;
}

bool CAnmPlayerWnd::SetCurrentFrame(AnmFrame* frame) {
    if (frame && frame->IsAttribute()) {
        const int first = next_image_position(-1);
        frame = first >= 0 ? (*m_frames)[size_t(first)] : nullptr;
    } else if (frame && !frame->IsImage()) {
        return false;
    }
    m_current = static_cast<ImageFrame*>(frame);
    m_redraw = true;
    update();
    return m_current != nullptr;
}

bool CAnmPlayerWnd::ShowFrameAt(int index) {
    if (!m_frames || index < 0 || index >= int(m_frames->size())) return SetCurrentFrame(nullptr);
    return SetCurrentFrame((*m_frames)[size_t(index)]);
}

// Counts image frames from 0: in a list of attribute, image, comment, image, n = 1 goes from -1 to
// 1 to 3 and shows position 3. An n past the last image clears the current frame.
bool CAnmPlayerWnd::ShowImageFrame(int n) {
    int position = -1;
    for (int k = 0; k <= n; ++k) {
        position = next_image_position(position);
        // Without the break, the search would go on from -1 and wrap round to the first image.
        if (position < 0) break;
    }
    return ShowFrameAt(n < 0 ? -1 : position);
}

bool CAnmPlayerWnd::ShowFirstFrame() {
    return ShowFrameAt(next_image_position(-1));
}

bool CAnmPlayerWnd::ShowLastFrame() {
    int last = -1;
    for (int p = next_image_position(-1); p >= 0; p = next_image_position(p))
        last = p;
    return ShowFrameAt(last);
}

bool CAnmPlayerWnd::ShowPreviousFrame() {
    const int current = position_of(m_current);
    if (current < 0) return ShowLastFrame();
    for (int i = current - 1; i >= 0; --i)
        if ((*m_frames)[size_t(i)]->IsImage()) return ShowFrameAt(i);
    return true;
}

bool CAnmPlayerWnd::ShowNextFrame() {
    const int current = position_of(m_current);
    if (current < 0) return ShowFirstFrame();
    const int next = next_image_position(current);
    return next >= 0 ? ShowFrameAt(next) : true;
}

int CAnmPlayerWnd::GetCurrentImageIndex() const {
    const int current = position_of(m_current);
    if (current < 0) return -1;
    int n = 0;
    for (int i = 0; i < current; ++i)
        if ((*m_frames)[size_t(i)]->IsImage()) ++n;
    return n;
}

int CAnmPlayerWnd::GetCurrentIndex() const {
    return position_of(m_current);
}

int CAnmPlayerWnd::IntervalOf(const ImageFrame& frame) {
    return std::max(frame.GetDelay() * 10, kMinimumInterval);
}

void CAnmPlayerWnd::schedule(int interval, bool fromNow) {
    m_interval = interval;
    const int64_t now = m_clock->Now();
    // With the deadline at 100 and an interval of 50, a tick at 107 still arms 150, so the 7 ms do
    // not add up. A tick at 160 finds 150 already past and arms 210, so missed frames do not
    // follow in a burst.
    m_deadline = fromNow ? now + interval : m_deadline + interval;
    if (m_deadline <= now) m_deadline = now + interval;
    m_clock->Arm(m_deadline, [this] { tick(); });
}

void CAnmPlayerWnd::Start() {
    if (!m_current || !m_attribute) return;
    // Playing steps from the screen as it shows the current frame, painted or not.
    rebuild();
    m_playing = true;
    m_startFrame = m_current;
    m_next = next_image_position(position_of(m_current));
    // A loop count of 3 leaves 2 more passes after this one; -1 never reaches 0 in tick, so play
    // goes on without end.
    m_loopsLeft = m_attribute->IsInfinite() ? -1 : m_attribute->GetLoopCount() - 1;
    // The frame on screen stays for its own delay before the first step.
    schedule(IntervalOf(*m_current), true);
    update();
}

void CAnmPlayerWnd::tick() {
    // Stop only clears the flag, so the pending tick ends up here; the repaint brings back the
    // grid lines, which paintEvent draws only when idle.
    if (!m_playing) {
        m_clock->Disarm();
        update();
        return;
    }
    const ARGB background = GetBackgroundColor();
    // m_next turned -1 when the last image frame was shown, so that frame has had its interval by
    // now. A new pass starts from blank images and searches from position 1 on.
    if (m_next < 0 && m_loopsLeft != 0) {
        m_next = next_image_position(0);
        if (m_loopsLeft > 0) --m_loopsLeft;
        if (ensure_bitmaps()) {
            dCreateColor1Image(m_frameImage.get(), background);
            dCreateColor1Image(m_backgroundImage.get(), background);
        }
    }
    if (m_next < 0) {
        m_clock->Disarm();
        m_playing = false;
        SetCurrentFrame(m_startFrame);
        platform::RequestIdleUpdate(); // the play commands change with the end of play
        return;
    }
    if (!ensure_bitmaps()) return;
    if (m_current) {
        // The disposal belongs to the frame being left, so it is applied before m_current moves
        // on. For method 3 the background image holds the screen from before that frame, saved
        // below or built by rebuild.
        switch (m_current->GetDisposal()) {
        case 2:
            FillImageRect(m_frameImage.get(), m_current->GetLeft(), m_current->GetTop(),
                          m_current->GetWidth(), m_current->GetHeight(), background);
            break;
        case 3:
            CopyScreenImage(*m_backgroundImage, *m_frameImage);
            break;
        default:
            break;
        }
    }
    m_current = static_cast<ImageFrame*>((*m_frames)[size_t(m_next)]);
    m_next = next_image_position(m_next);
    // Armed before the drawing, so the time spent compositing and painting falls within the
    // frame's interval.
    schedule(IntervalOf(*m_current), false);
    // Saved before the frame is composited, since the copy must not contain the frame it will
    // later undo.
    if (m_current->GetDisposal() == kDisposalPrevious)
        CopyScreenImage(*m_frameImage, *m_backgroundImage);
    CompositeImageFrame(*m_current, m_frameImage.get());
    // The image is already up to date; a set mark would make the repaint rebuild it from the list.
    m_redraw = false;
    repaint();
    platform::RequestIdleUpdate(); // the play slider follows the frame shown
}

bool CAnmPlayerWnd::ensure_bitmaps() {
    if (!m_attribute) return false;
    const int w = m_attribute->GetWidth(), h = m_attribute->GetHeight();
    if (!m_frameImage || m_frameImage->width() != w || m_frameImage->height() != h) {
        const ARGB background = GetBackgroundColor();
        m_frameImage = MakeScreenImage(w, h, background);
        m_backgroundImage = MakeScreenImage(w, h, background);
    }
    return m_frameImage && m_backgroundImage;
}

void CAnmPlayerWnd::rebuild() {
    // Without an attribute frame the mark stays set, so a later call tries again.
    if (!m_redraw || !ensure_bitmaps()) return;
    if (m_current) {
        if (m_showActiveOnly)
            dCreateColor1Image(m_backgroundImage.get(), GetBackgroundColor());
        else
            DrawFramesBefore(m_backgroundImage.get(), m_current);
        // The background image stays without the current frame, as the first tick needs it if that
        // frame has disposal 3.
        CopyScreenImage(*m_backgroundImage, *m_frameImage);
        CompositeImageFrame(*m_current, m_frameImage.get());
    }
    m_redraw = false;
}

const dDirectImage* CAnmPlayerWnd::GetFrameImage() {
    if (!m_current) return nullptr;
    rebuild();
    return m_frameImage.get();
}

void CAnmPlayerWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_current) {
        rebuild();
        if (!m_frameImage) return;
        draw_stretched(painter, *m_frameImage);
        if (!m_playing) DrawGridLines(painter);
        return;
    }
    if (m_redraw) ensure_bitmaps();
    if (m_frameImage) {
        const ARGB bg = GetBackgroundColor();
        painter.fillRect(0, 0, m_frameImage->width(), m_frameImage->height(),
                         QColor(bg.r, bg.g, bg.b));
    }
}

void CAnmPlayerWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_clickTarget) return QWidget::mousePressEvent(event);
    // Taken here, so the view sees the click once, as the posted message.
    event->accept();
    // The view starts editing the frame on a click on the playing image.
    const QPoint p = mapToParent(event->position().toPoint());
    platform::PostMessage(m_clickTarget, kPlayerClickMessage,
                          platform::WPARAM(event->modifiers().toInt()),
                          platform::PackPoint(p.x(), p.y()));
}
