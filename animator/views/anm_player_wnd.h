#pragma once
// The player: shows the logical screen as the animation shows it at one frame, and plays
// the animation with each frame's delay, its disposal method and the loop count.
//
// Two screen images are kept: the frame image (what the window shows) and the background
// image (the screen before the current frame was drawn, which disposal method 3 brings
// back). While playing, each frame is composited onto the frame image in turn; when idle,
// both are rebuilt from the frame list for the current frame.

#include <memory>

#include "animator/views/anm_image_wnd.h"
#include "animator/views/anm_player_clock.h"

class ImageFrame;
namespace platform {
class MessageTarget;
}

/// The window system's left-button press, which the player posts to its click target
/// (modifiers, point in the target's coordinates).
inline constexpr uint32_t kPlayerClickMessage = 0x0201;

class CAnmPlayerWnd : public CAnmImageWnd {
  public:
    /// The shortest time a frame is shown, in ms: a delay of 0 shows it this long.
    static constexpr int kMinimumInterval = 10;

    /// Plays on the real clock, or on `clock` when given (the window owns it).
    explicit CAnmPlayerWnd(QWidget* parent = nullptr,
                           std::unique_ptr<AnmPlayerClock> clock = nullptr);
    ~CAnmPlayerWnd() override;

    /// The current frame becomes the first image frame; false without an attribute frame.
    bool SetFrameList(const std::vector<AnmFrame*>* frames) override;
    /// Null or an image frame becomes current; the attribute frame shows the first image
    /// frame; a comment changes nothing (false). True when a frame is now current.
    bool SetCurrentFrame(AnmFrame* frame);
    bool ShowFrameAt(int index);
    bool ShowImageFrame(int n);
    bool ShowFirstFrame();
    bool ShowLastFrame();
    bool ShowPreviousFrame();
    bool ShowNextFrame();
    /// The current frame among the image frames, -1 when it is not in the list.
    int GetCurrentImageIndex() const;
    /// The current frame's position in the whole list, -1 when it is not in it.
    int GetCurrentIndex() const;
    ImageFrame* GetCurrentFrame() const { return m_current; }

    /// Starts playing from the current frame; nothing without one.
    void Start();
    /// Playing ends at the next tick.
    void Stop() { m_playing = false; }
    bool IsPlaying() const { return m_playing; }
    /// The interval of the frame on screen while playing, in ms.
    int GetInterval() const { return m_interval; }
    /// What the window shows, at zoom 1, brought up to date; null without a current frame.
    const dDirectImage* GetFrameImage();

    /// A frame's display time in ms: its delay × 10, at least the minimum.
    static int IntervalOf(const ImageFrame& frame);

    /// Receives the window's left clicks as WM_LBUTTONDOWN in the parent's coordinates.
    platform::MessageTarget* m_clickTarget = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    /// The timer tick: the next frame, the next pass, or the end of playing.
    void tick();
    /// Arms the clock `interval` after the last deadline (after now when that is too late:
    /// a late tick is not made up).
    void schedule(int interval, bool fromNow);
    /// Makes both images the screen's size; true when they exist.
    bool ensure_bitmaps();
    /// Rebuilds both images for the current frame when marked.
    void rebuild();
    /// The first image frame after position `from` of the list, -1 when none.
    int next_image_position(int from) const;
    int position_of(const AnmFrame* frame) const;

    std::unique_ptr<AnmPlayerClock> m_clock;
    AnmImagePtr m_frameImage;
    AnmImagePtr m_backgroundImage;
    ImageFrame* m_current = nullptr;
    ImageFrame* m_startFrame = nullptr;
    /// The position of the next frame while playing, -1 at the end of a pass.
    int m_next = -1;
    bool m_playing = false;
    int m_loopsLeft = 0;
    int m_interval = 0;
    int64_t m_deadline = 0;
};
