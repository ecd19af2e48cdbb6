#pragma once
// Frames, files and pictures dropped on the frame views and the main view: frames dragged
// from this or another animation, files, library images and bitmaps, which the document
// reads and inserts.

#include <QtCore/qnamespace.h>

class AnmFrame;
class CAnmDoc;
class QDragMoveEvent;
class QDropEvent;

/// The effect of a drag: copy with Ctrl held; otherwise move for frames of an animation,
/// whose document deletes them after the drop, and copy for anything else (files,
/// pictures), so that the program they come from never deletes its originals. An effect
/// the source does not allow gives way to the one it proposes.
Qt::DropAction FrameDropAction(const QDropEvent* event);

/// Accepts the drag with its effect when the document takes its data, and says so;
/// ignores it otherwise.
bool AcceptFrameDrag(QDragMoveEvent* event, const CAnmDoc* doc);

/// Inserts the dropped data before `position` (appended for null); true when the document
/// took it.
bool DropFrames(QDropEvent* event, CAnmDoc* doc, AnmFrame* position);

/// A drop before `row` of a frame view (the frame count appends): refused for a negative
/// row and for a frame the document may not drop on (one frame dragged onto itself).
bool DropFramesAtRow(QDropEvent* event, CAnmDoc* doc, int row);
