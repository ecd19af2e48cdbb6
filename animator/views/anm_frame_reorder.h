#pragma once
// Moving frames inside their own document by dragging them in a frame view: the frames
// go, in list order, before another frame or to the end, as one undo step.

#include <vector>

class AnmFrame;
class CAnmDoc;

/// The row a drop at `row` inserts before: row 0 (the attribute frame) means row 1; a row
/// at or beyond the end (or negative) means the end, the frame count.
int DropRowFor(int row, int frameCount);

/// Moves `frames` (the attribute frame is never moved) before the frame at `dropRow`, or
/// to the end for the frame count, as one undo step; the moved frames stay selected, the
/// first of them current. False, nothing changed, when there is nothing to move, when the
/// drop row is one of the moved frames, or when the order would stay the same.
bool MoveFramesBefore(CAnmDoc& doc, const std::vector<AnmFrame*>& frames, int dropRow);
