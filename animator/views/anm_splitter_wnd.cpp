/*
 * Gives the splitter handles that read its lock on each event, so a change of the lock works on
 * handles already created.
 */
#include "animator/views/anm_splitter_wnd.h"

#include <QEvent>

namespace {

class LockableHandle : public QSplitterHandle {
  public:
    LockableHandle(Qt::Orientation orientation, CAnmSplitterWnd* splitter)
        : QSplitterHandle(orientation, splitter), m_splitter(splitter) {}

  protected:
    bool event(QEvent* event) override {
        if (m_splitter->m_lock) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
                // Handled here, the mouse events do not reach QSplitterHandle, whose code would
                // drag the bar.
                event->accept();
                return true;
            case QEvent::HoverEnter:
            case QEvent::HoverMove:
            case QEvent::Enter:
                setCursor(Qt::ArrowCursor);
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::Enter) {
            // Replaces the arrow that a lock may have left behind; a vertical splitter stacks its
            // panes, so its bar moves up and down.
            setCursor(orientation() == Qt::Vertical ? Qt::SplitVCursor : Qt::SplitHCursor);
        }
        return QSplitterHandle::event(event);
    }

  private:
    CAnmSplitterWnd* m_splitter;
};

} // namespace

QSplitterHandle* CAnmSplitterWnd::createHandle() {
    return new LockableHandle(orientation(), this);
}
