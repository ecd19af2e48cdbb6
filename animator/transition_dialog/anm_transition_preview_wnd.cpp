/*
 * Shows one animation frame scaled into a widget and steps through a frame list on a timer.
 * SetFrame must come before Create, which needs the attribute frame's size and the background
 * colour. SetFrame, ShowHome and SetPlayList mark the buffers stale through m_redraw, and refresh
 * later rebuilds both from the current frame alone. Timer ticks instead build on what the buffers
 * already hold. paintEvent copies the display buffer to the widget, and the end of a pass notifies
 * an ancestor and returns to the home frame.
 */
#include "animator/transition_dialog/anm_transition_preview_wnd.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstring>

#include "animator/document/attribute_frame.h"
#include "animator/document/frame_drawing.h"
#include "animator/document/image_frame.h"
#include "animator/res/anm_messages.h"
#include "animator/utils/image_drawing.h"
#include "platform/drawing/device_context.h"
#include "platform/messages/message_bus.h"
#include "platform/messages/window_timers.h"

namespace {

/// Copies the top-left w x h block of one buffer into another of the same size.
void copy_block(const dDirectImage& source, dDirectImage& destination, int w, int h) {
    // Four bytes make one 32-bit pixel. The limits come from the source only, so the destination
    // must be at least as large; Create gives both buffers the same size.
    const size_t bytes = size_t(std::min(w, source.width())) * 4;
    for (int y = 0; y < std::min(h, source.height()); ++y)
        std::memcpy(destination.pixels(y), source.pixels(y), bytes);
}

} // namespace

PreviewLayout LayoutPreview(const QSize& screen, const QSize& client) {
    const int w = screen.width(), h = screen.height();
    const int cw = client.width(), ch = client.height();
    PreviewLayout layout;
    int dw = w, dh = h;
    if (cw < w || ch < h) {
        // The client's shorter side bounds both directions. A 400 x 200 screen in a 400 x 150
        // client has side 150 and scale min(0.375, 0.75) = 0.375, which gives 150 x 75 placed at
        // left 125, top 37.
        const double side = std::min(cw, ch);
        layout.scale = std::min(side / w, side / h);
        dw = int(w * layout.scale);
        dh = int(h * layout.scale);
    }
    const int left = dw < cw ? (cw - dw) / 2 : 0;
    const int top = dh < ch ? (ch - dh) / 2 : 0;
    layout.display = QRect(left, top, dw, dh);
    return layout;
}

CAnmTransitionPreviewWnd::CAnmTransitionPreviewWnd(QWidget* parent)
    : QWidget(parent),
      m_timers(new platform::WindowTimers([this](uint32_t id) { OnTimer(id); }, this)) {}

CAnmTransitionPreviewWnd::~CAnmTransitionPreviewWnd() = default;

bool CAnmTransitionPreviewWnd::SetFrame(AttributeFrame* attribute, ImageFrame* frame) {
    if (!attribute || !frame) return false;
    m_attribute = attribute;
    m_home = m_current = frame;
    m_background.set_xxxx(TransitionBackground(attribute));
    m_redraw = true;
    update();
    return true;
}

bool CAnmTransitionPreviewWnd::Create(const QSize& client) {
    if (!m_attribute) return false;
    const int w = m_attribute->GetWidth(), h = m_attribute->GetHeight();
    if (w <= 0 || h <= 0) return false;
    m_layout = LayoutPreview(QSize(w, h), client);
    m_display = MakeFilledImage(w, h, m_background.get_xxxx());
    m_saved = MakeFilledImage(w, h, m_background.get_xxxx());
    m_redraw = true;
    return m_display && m_saved;
}

void CAnmTransitionPreviewWnd::SetHomeFrame(ImageFrame* frame) {
    m_home = frame;
    ShowHome();
}

void CAnmTransitionPreviewWnd::ShowHome() {
    m_current = m_home;
    m_redraw = true;
    update();
}

void CAnmTransitionPreviewWnd::SetPlayList(const TransitionFrames& list, bool reversed) {
    if (m_playing) {
        m_timers->KillTimer(kPlayTimer);
        m_playing = false;
    }
    m_playList.clear();
    for (const auto& frame : list)
        m_playList.push_back(frame.get());
    if (reversed) std::reverse(m_playList.begin(), m_playList.end());
    m_reversed = reversed;
    // An empty list leaves no current frame, and paintEvent then fills only the area around the
    // display.
    m_current = m_playList.empty() ? nullptr : m_playList.front();
    m_redraw = true;
    update();
}

void CAnmTransitionPreviewWnd::ClearPlayList() {
    // The timer is left running: with the list empty, the next tick of a pass finds m_next past
    // the end and goes to end_playing.
    m_playList.clear();
    ShowHome();
}

void CAnmTransitionPreviewWnd::Start() {
    if (m_playList.empty() || !m_current) return;
    m_playing = true;
    const auto at = std::find(m_playList.begin(), m_playList.end(), m_current);
    // The current frame is already on show, so its own delay runs first and m_next names the one
    // after it: a current frame at index 2 gives 3.
    m_next = (at == m_playList.end() ? 0 : size_t(at - m_playList.begin())) + 1;
    m_loopsLeft = 0;
    arm_timer(*m_current);
}

void CAnmTransitionPreviewWnd::Detach() {
    m_timers->KillTimer(kPlayTimer);
    m_playing = false;
    m_playList.clear();
    m_home = m_current = nullptr;
    update();
}

// Delays count hundredths of a second and the timer takes milliseconds, so a delay of 5 becomes
// 50.
void CAnmTransitionPreviewWnd::arm_timer(const ImageFrame& frame) {
    m_timers->SetTimer(kPlayTimer, uint32_t(frame.GetDelay()) * 10);
}

int64_t CAnmTransitionPreviewWnd::GetTimerInterval() const {
    return m_timers->interval(kPlayTimer);
}

void CAnmTransitionPreviewWnd::OnTimer(uint32_t id) {
    if (id != kPlayTimer) return;
    if (!m_playing) {
        m_timers->KillTimer(kPlayTimer);
        return;
    }
    // A positive m_loopsLeft allows that many more rounds and a negative one repeats without end.
    // Start sets 0, so the pass ends after the last frame's delay.
    if (m_next >= m_playList.size() && m_loopsLeft != 0) {
        m_next = 0;
        if (m_loopsLeft > 0) --m_loopsLeft;
    }
    if (m_next >= m_playList.size() || !m_display || !m_saved) return end_playing();
    // Each step builds on the buffers showing the current frame, painted or not (a hidden
    // window is never painted).
    refresh();
    const QRect display = m_layout.display;
    if (m_current) {
        switch (m_current->GetDisposal()) {
        case 2: {
            const double s = m_layout.scale;
            const int left = int(m_current->GetLeft() * s), top = int(m_current->GetTop() * s);
            // The right edge is scaled as a whole, not as left plus a scaled width: left 3 and
            // width 5 at 0.5 give 1 and 4, three pixels, where int(5 * 0.5) would give two.
            const int right = int((double(m_current->GetLeft()) + m_current->GetWidth()) * s);
            const int bottom = int((double(m_current->GetTop()) + m_current->GetHeight()) * s);
            FillImageRect(m_display.get(), left, top, right - left, bottom - top, m_background);
            break;
        }
        case 3:
            copy_block(*m_saved, *m_display, display.width(), display.height());
            break;
        default:
            break;
        }
    }
    // m_redraw stays false here on purpose: setting it would make refresh wipe what earlier frames
    // left on the screen.
    m_current = m_playList[m_next++];
    if (!m_current) return end_playing();
    arm_timer(*m_current);
    // The picture has to be saved before this frame is drawn, so that the next tick's disposal can
    // bring it back without the frame.
    if (m_current->GetDisposal() == kDisposalPrevious)
        copy_block(*m_display, *m_saved, display.width(), display.height());
    draw_frame(*m_current, *m_display);
    update(display);
}

void CAnmTransitionPreviewWnd::end_playing() {
    m_timers->KillTimer(kPlayTimer);
    m_playing = false;
    // The dialog may hold the window inside a placeholder frame: the nearest ancestor that
    // takes messages is told.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* target = dynamic_cast<platform::MessageTarget*>(up)) {
            // Playing is already off when the message goes out, so a handler sees IsPlaying false.
            // ShowHome runs afterwards and replaces any current frame the handler has set.
            platform::SendMessage(target, WM_ANM_TRANSITIONPASS);
            break;
        }
    ShowHome();
}

void CAnmTransitionPreviewWnd::draw_frame(ImageFrame& frame, dDirectImage& buffer) const {
    platform::DeviceContext dc(platform::SurfaceOf(&buffer));
    DrawImageFrame(frame, &dc, m_layout.scale);
}

void CAnmTransitionPreviewWnd::refresh() {
    if (!m_redraw || !m_current || !m_display || !m_saved) return;
    const QRect display = m_layout.display;
    FillImageRect(m_saved.get(), 0, 0, display.width(), display.height(), m_background);
    draw_frame(*m_current, *m_saved);
    copy_block(*m_saved, *m_display, display.width(), display.height());
    draw_frame(*m_current, *m_display);
    m_redraw = false;
}

const dDirectImage* CAnmTransitionPreviewWnd::GetDisplayImage() {
    refresh();
    return m_display.get();
}

void CAnmTransitionPreviewWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect display = m_layout.display;
    // Around the picture the window shows the workspace colour; the picture is left alone.
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(display)));
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    painter.setClipping(false);
    if (!m_current || !m_display) return;
    refresh();
    // The QImage wraps the buffer's memory without copying it, and RGB32 ignores the alpha byte.
    // The pixels are already scaled, so they are drawn one to one.
    const QImage buffer(reinterpret_cast<const uchar*>(m_display->pixels(0)), m_display->width(),
                        m_display->height(), m_display->line_size(), QImage::Format_RGB32);
    painter.drawImage(display.topLeft(), buffer, QRect(QPoint(0, 0), display.size()));
}
