/*
 * Chooses the effect of a drag over the frame views and hands dropped data to the document. While
 * the drag moves, the document is only asked whether it can paste; the drop asks again, pastes,
 * and then reports the effect to the source. Each refusal ignores the event.
 */
#include "animator/views/anm_frame_drop.h"

#include <QDropEvent>
#include <QMimeData>

#include "animator/document/anm_doc.h"
#include "platform/clipboard/clipboard_format.h"

Qt::DropAction FrameDropAction(const QDropEvent* event) {
    const QString frames = platform::ClipboardFormatMimeType(CAnmDoc::FrameClipboardFormat());
    // An empty type name counts as no frame data and leads to a copy.
    const bool move = !(event->modifiers() & Qt::ControlModifier) && !frames.isEmpty() &&
                      event->mimeData()->hasFormat(frames);
    const Qt::DropAction wanted = move ? Qt::MoveAction : Qt::CopyAction;
    return event->possibleActions().testFlag(wanted) ? wanted : event->proposedAction();
}

bool AcceptFrameDrag(QDragMoveEvent* event, const CAnmDoc* doc) {
    if (!doc || !doc->CanPaste(event->mimeData())) {
        event->ignore();
        return false;
    }
    event->setDropAction(FrameDropAction(event));
    event->accept();
    return true;
}

bool DropFrames(QDropEvent* event, CAnmDoc* doc, AnmFrame* position) {
    if (!doc || !doc->CanPaste(event->mimeData())) {
        event->ignore();
        return false;
    }
    // Worked out before the paste but set only after it succeeds, so a failed paste is not
    // reported as a move, on which the source would delete its frames.
    const Qt::DropAction action = FrameDropAction(event);
    if (!doc->PasteFrames(event->mimeData(), position)) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

bool DropFramesAtRow(QDropEvent* event, CAnmDoc* doc, int row) {
    // The document is asked for a frame only with a row of 0 or more. A null position means
    // appending.
    AnmFrame* position = doc && row >= 0 ? doc->GetFrameAt(row) : nullptr;
    if (!doc || row < 0 || !doc->CanDropOn(position)) {
        event->ignore();
        return false;
    }
    return DropFrames(event, doc, position);
}
