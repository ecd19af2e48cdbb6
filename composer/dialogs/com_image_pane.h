#pragma once
// A small preview of one image over a checkerboard: scaled to fit its box (never enlarged)
// or at actual size with drag-to-pan, and a pick mode that reports the image pixel the user
// clicks. A linked pane mirrors every fit toggle and pan to its peer, so two panes side by
// side show the same part of their images.

#include <QImage>
#include <QWidget>

#include <functional>

#include "toolkit/v_image_handle.h"

/// Mode bits of a pane.
inline constexpr int kPaneFit = 1;     ///< fit mode; clear for actual size
inline constexpr int kPaneFitArea = 2; ///< in fit mode draw only over the fitted rectangle

class dDirectImage;
class CComImagePane : public QWidget {
  public:
    explicit CComImagePane(int mode = kPaneFit, QWidget* parent = nullptr);

    /// The shown image. The owner fills it, then calls `ImageChanged`.
    vImageHandle handle;
    /// Takes the handle's image into the picture that is painted, and repaints.
    void ImageChanged();
    const QImage& Picture() const { return picture_; }

    int Mode() const { return mode_; }
    QPoint PanOffset() const { return pan_; }
    /// Flips between fit and actual size and resets the pan offset.
    virtual void ToggleFit();
    virtual void ScrollTo(int x, int y);

    /// The client rectangle less the one-pixel frame.
    QRect InnerRect() const;
    /// Replaces `inner` by the fitted image rectangle and returns the scale used.
    float GetFitRect(QRect& inner) const;

    /// Called once a pick ends: true and the image pixel when the user released the left
    /// button inside the image, else false.
    using PickDone = std::function<void(bool picked, QPoint pixel)>;
    /// Grabs the mouse until the next left release, a right press, Escape or a lost grab.
    void PickPoint(PickDone done);
    bool IsPicking() const { return picking_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    /// The area the image and checkerboard take: the inner or, in fit-area mode, the
    /// fitted rectangle.
    QRect image_area() const;
    /// The rectangle of the image in pane coordinates, for picking, with its scale.
    QRect pick_rect(float& scale) const;
    void end_pan();
    void end_pick(bool picked, QPoint at);
    void update_cursor(QPoint at);

    int mode_;
    QPoint pan_;
    QImage picture_;
    bool panning_ = false;
    QPoint press_, pan_at_press_, last_;
    bool picking_ = false;
    PickDone pick_done_;
};

/// A pane that passes its toggles and pans on to a peer pane, which does not pass them on.
class CComLinkedImagePane : public CComImagePane {
  public:
    explicit CComLinkedImagePane(int mode, QWidget* parent = nullptr)
        : CComImagePane(mode, parent) {}
    void SetPeer(CComImagePane* peer) { peer_ = peer; }
    void ToggleFit() override;
    void ScrollTo(int x, int y) override;

  private:
    CComImagePane* peer_ = nullptr;
};

/// The image as a picture (a copy; transparent pixels keep their alpha).
QImage DirectImageToPicture(const dDirectImage& image);
/// The handle's image as a picture (a copy; transparent pixels keep their alpha); a null
/// picture when the handle holds nothing.
QImage HandleToPicture(const vImageHandle& handle);
