#pragma once
// The composer's canvas window: a canvas view over the program's one document. Its buffer
// holds the rendered canvas with the grid drawn over it; document changes arrive as update
// hints and repaint only what they touched. Zoom and grid commands are handled here.

#include "composer/canvas/com_view.h"
#include "platform/command_router.h"
#include "platform/message_bus.h"

class CComposerDoc;

class CComposerView : public CComView, public platform::CCmdTarget, public platform::MessageTarget {
  public:
    explicit CComposerView(QWidget* parent = nullptr);

    CComposerDoc* GetDocument() const;

    /// A buffer of the document's canvas size, centred, at actual size, fully rendered.
    void OnInitialUpdate() override;
    /// The document's canvas inside `rect` (null: all of it), then the grid when it is shown.
    void RenderRect(const RECT* rect) override;
    void OnUpdate(platform::CView* sender, intptr_t hint, platform::CObject* object) override;

    /// Sets a zoom level and lays the view out again around the window's centre; nothing
    /// when it is already set.
    void ZoomTo(int32_t zoom);
    /// One zoom level in (direction > 0) or out, keeping the document point under `anchor`
    /// (client coordinates) in place; beeps and changes nothing beyond the last level.
    void ZoomStep(int direction, QPoint anchor);
    /// The zoom-at message: 1 in, -1 out, 0 actual size (beeps when already there), then the
    /// document point is scrolled to the window's centre.
    void ZoomAt(int direction, dPoint doc);

  protected:
    /// Ctrl with the wheel zooms around the point under the mouse; the plain wheel scrolls.
    void wheelEvent(QWheelEvent* event) override;

  private:
    void bind_commands();
    /// The next zoom level in the direction, or 0 beyond the last one.
    static int32_t next_zoom(int32_t zoom, int direction);
    QPoint client_centre() const;

    /// Wheel turns not yet spent on a zoom step (high-resolution wheels send fractions).
    int wheel_rest_ = 0;
};
