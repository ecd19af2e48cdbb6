#pragma once
// Putting generated transition frames into an animation as one undoable insertion.

#include <string>

#include "animator/transitions/transition_frames.h"

class AnmFrame;
class CAnmDoc;

/// Names the frames, hands them to the document before `position` (appended for null)
/// with selection, fits the screen to them (when autosize is on) and commits all of it as
/// one undo step; `list` is empty afterwards.
/// False, and nothing changed, when the list is empty.
bool InsertTransitionFrames(CAnmDoc& doc, TransitionFrames& list, AnmFrame* position,
                            const std::string& name);
