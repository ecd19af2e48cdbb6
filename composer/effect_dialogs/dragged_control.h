#pragma once
// The mouse handling the position pickers and the dials share: the left button pressed on
// the control starts a drag, every motion while it is held moves what the drag moves, and
// each move the control takes is drawn and told to the host. A control chooses what a
// press grabs, whether the press itself already moves it, and whether the release moves it
// once more to where the button came up.

#include <QMouseEvent>
#include <QPoint>

template <class Base> class DraggedControl : public Base {
  public:
    explicit DraggedControl(QWidget* parent, bool release_moves)
        : Base(parent), release_moves_(release_moves) {}

  protected:
    /// A left press at `point` starts a drag; true when the press moves as a drag does.
    virtual bool BeginDrag(const QPoint&) { return true; }
    /// Moves what the drag moves toward `point`; true when the move is to be drawn and
    /// told to the host.
    virtual bool DragTo(const QPoint& point) = 0;
    /// Tells the host the control's values.
    virtual void Report() = 0;

    bool IsDragging() const { return dragging_; }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        dragging_ = true;
        const QPoint point = event->position().toPoint();
        if (BeginDrag(point)) follow(point);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (dragging_) follow(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !dragging_) return;
        dragging_ = false;
        if (release_moves_) follow(event->position().toPoint());
    }

  private:
    void follow(const QPoint& point) {
        if (!DragTo(point)) return;
        this->update();
        Report();
    }

    bool release_moves_;
    bool dragging_ = false;
};
