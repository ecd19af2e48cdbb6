#pragma once
// The screen eyedropper: while it runs, the colour under the pointer is reported to the
// owner (WM_COM_EYEDROPPER) as the pointer moves; a press picks the foreground (the
// background when Alt is held at the press) and follows the pointer while held; the
// release makes the pick final and ends the run. Escape or the right button cancel it.
//
// Colours come from the program's own windows (the canvas, the bars) on every platform.
// Other programs' windows need a grab of the screen, which X11 allows; on Wayland the
// pointer over them reports nothing.

#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

#include "composer/res/com_messages.h"
#include "composer/widgets/com_color_view.h"

class QEventLoop;
class QHBoxLayout;
class QLabel;
class QString;
class QWidget;

namespace platform {
class MessageTarget;
}

/// The colour of the screen at a global point: the program's own window there, else a
/// screen grab where the platform allows it; nothing when it cannot be read.
std::optional<COLORREF> SampleScreenColor(const QPoint& global);

class CComEyedropperWnd : public QObject {
  public:
    using Sampler = std::function<std::optional<COLORREF>(const QPoint& global)>;

    /// `grabber` is a visible widget that takes the mouse while the eyedropper runs.
    CComEyedropperWnd(platform::MessageTarget* owner, QWidget* grabber);
    ~CComEyedropperWnd() override;

    /// Runs until the pick is final or cancelled.
    void DoModal();
    /// Replaces the screen reading (tests).
    void SetSampler(Sampler sampler) { sampler_ = std::move(sampler); }

    void Press(const QPoint& global, bool alt);
    void Move(const QPoint& global, bool left_held);
    void Release(const QPoint& global);
    void Cancel();
    bool IsRunning() const { return running_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SampleColor(const QPoint& global, bool held, bool final);
    void finish();

    platform::MessageTarget* owner_;
    QWidget* grabber_;
    Sampler sampler_ = SampleScreenColor;
    bool alt_ = false;
    bool running_ = false;
    /// The grabber's own mouse tracking, put back when the run ends.
    bool grabber_tracking_ = false;
    QEventLoop* loop_ = nullptr;
};

/// Runs the eyedropper for `owner`, `grabber` taking the mouse, until the pick is final or
/// cancelled.
void RunEyedropper(platform::MessageTarget* owner, QWidget* grabber,
                   const CComEyedropperWnd::Sampler& sampler = SampleScreenColor);

/// The colour that an eyedropper run replaces: kept as the run starts, given back when the
/// run is cancelled.
class CComEyedropperPick {
  public:
    explicit CComEyedropperPick(COLORREF saved) : saved_(saved) {}

    /// Keeps `current`, then runs the eyedropper (see RunEyedropper).
    void Run(platform::MessageTarget* owner, QWidget* grabber, COLORREF current,
             const CComEyedropperWnd::Sampler& sampler = SampleScreenColor);
    /// The colour a report (WM_COM_EYEDROPPER) stands for: the kept colour after a cancel,
    /// else the colour reported.
    COLORREF Picked(COLORREF reported, int flags) const {
        return (flags & kEyedropperCancel) ? saved_ : reported;
    }

  private:
    COLORREF saved_;
};

/// Shows the red, green and blue of `colour` in three labels, as the eyedropper's owners
/// show the colour under the pointer.
void ShowColorChannels(QLabel* const (&labels)[3], COLORREF colour);
/// Adds to `row` three labels for ShowColorChannels, each after its name, in a monospace font
/// that keeps the digits in place; the labels belong to `parent`.
void AddColorChannels(QHBoxLayout* row, QWidget* parent, QLabel* (&labels)[3],
                      const QString (&names)[3]);
