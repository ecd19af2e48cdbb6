#pragma once
// Drops from outside a view's own row dragging: frames of another animation or program,
// files, library images and bitmaps, which the document reads and inserts.

class AnmFrame;
class CAnmDoc;
class QDragMoveEvent;
class QDropEvent;

/// Accepts the drag when the document takes its data and may drop before `target` (the
/// frame under the cursor, null where there is none); ignores it otherwise.
void AcceptFrameDrag(QDragMoveEvent* event, const CAnmDoc* doc, const AnmFrame* target);

/// Inserts the dropped data before `position` (appended for null); true when the document
/// took it.
bool DropFrames(QDropEvent* event, CAnmDoc* doc, AnmFrame* position);
