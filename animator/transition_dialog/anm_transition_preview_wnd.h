#pragma once
// One picture of the Making Transition dialog: a window that shows one frame of the
// animation scaled to fit, and plays a list of generated frames once with their delays and
// disposal methods, the way the finished animation would show them.
//
// Two off-screen buffers of the logical-screen size are kept: the display buffer (what the
// window shows) and the saved-screen buffer (what disposal method 3 brings back). Only their
// top-left display-size part is used. The window never owns a frame: the dialog keeps the
// home frame and the generated frames alive while they are shown.

#include <QRect>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "animator/transitions/transition_frames.h"
#include "core/model/color_values.h"
#include "core/model/image_ptr.h"

class AttributeFrame;
class ImageFrame;
namespace platform {
class WindowTimers;
}

/// Where a logical screen of `screen` pixels is shown in a client area of `client` pixels:
/// unscaled when it fits, else scaled by min(side / W, side / H) with side the client's
/// shorter side; centred where it is narrower than the client.
struct PreviewLayout {
    double scale = 1.0;
    QRect display;
};
PreviewLayout LayoutPreview(const QSize& screen, const QSize& client);

class CAnmTransitionPreviewWnd : public QWidget {
  public:
    /// The id of the timer that plays the list.
    static constexpr uint32_t kPlayTimer = 1000;

    explicit CAnmTransitionPreviewWnd(QWidget* parent = nullptr);
    ~CAnmTransitionPreviewWnd() override;

    /// Home and current frame become `frame`; the background colour comes from the
    /// attribute frame. False when either is missing.
    bool SetFrame(AttributeFrame* attribute, ImageFrame* frame);
    /// Lays the display out for the client size and makes both buffers; false when no
    /// attribute frame has been set or the screen is empty.
    bool Create(const QSize& client);

    void SetHomeFrame(ImageFrame* frame);
    /// The home frame becomes current and is drawn afresh.
    void ShowHome();
    /// Copies the frames of `list` (backwards when reversed) as the play list and shows its
    /// first frame; a running play stops.
    void SetPlayList(const TransitionFrames& list, bool reversed);
    void ClearPlayList();
    /// Plays the list once from the current frame (from the start when the current frame is
    /// not in the list); nothing for an empty list.
    void Start();
    /// Playing ends at the next tick; the window keeps the frame it has reached.
    void Stop() { m_playing = false; }
    /// Forgets every frame it shows, stopping at once; the dialog calls this before it
    /// releases them.
    void Detach();

    /// The timer handler: the next frame, or the end of the pass.
    void OnTimer(uint32_t id);

    bool IsPlaying() const { return m_playing; }
    bool IsReversed() const { return m_reversed; }
    ImageFrame* GetHomeFrame() const { return m_home; }
    ImageFrame* GetCurrentFrame() const { return m_current; }
    const std::vector<ImageFrame*>& GetPlayList() const { return m_playList; }
    double GetScale() const { return m_layout.scale; }
    QRect GetDisplayRect() const { return m_layout.display; }
    /// The play timer's interval in ms, -1 when it does not run.
    int64_t GetTimerInterval() const;
    /// The display buffer brought up to date (null before `Create`).
    const dDirectImage* GetDisplayImage();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    /// Redraws both buffers from the current frame when marked.
    void refresh();
    void draw_frame(ImageFrame& frame, dDirectImage& buffer) const;
    void end_playing();
    void arm_timer(const ImageFrame& frame);

    AttributeFrame* m_attribute = nullptr;
    ImageFrame* m_home = nullptr;
    ImageFrame* m_current = nullptr;
    dDirectImagePtr m_display;
    dDirectImagePtr m_saved;
    PreviewLayout m_layout;
    bool m_playing = false;
    /// Opaque.
    ARGB m_background;
    bool m_redraw = true;
    std::vector<ImageFrame*> m_playList;
    int m_loopsLeft = -1;
    size_t m_next = 0;
    bool m_reversed = false;
    platform::WindowTimers* m_timers;
};
