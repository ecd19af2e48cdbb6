#include "animator/views/anm_frame_drop.h"

#include <QDropEvent>

#include "animator/document/anm_doc.h"

void AcceptFrameDrag(QDragMoveEvent* event, const CAnmDoc* doc, const AnmFrame* target) {
    if (doc && doc->CanPaste(event->mimeData()) && doc->CanDropOn(target))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool DropFrames(QDropEvent* event, CAnmDoc* doc, AnmFrame* position) {
    if (!doc || !doc->CanPaste(event->mimeData())) {
        event->ignore();
        return false;
    }
    const bool taken = doc->PasteFrames(event->mimeData(), position);
    if (taken) event->acceptProposedAction();
    return taken;
}
