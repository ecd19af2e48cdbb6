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

    /// Sets a zoom level and lays the view out again; nothing when it is already set.
    void ZoomTo(int32_t zoom);

  private:
    void bind_commands();
};
