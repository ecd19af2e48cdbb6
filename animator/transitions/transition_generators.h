#pragma once
// The generators of the transition families. Each adds exactly `frames` new frames to the
// list (in display order, without emptying it first) and returns true, or removes every
// frame it added and returns false. The start and end pictures are screen-sized
// true-colour images that stay the caller's and are never changed.

#include "animator/transitions/transition_frames.h"

/// Kind 1: the end picture laid over the start picture at a rising opacity.
bool MakeBlendTransition(TransitionFrames& list, AttributeFrame& attribute, int frames,
                         const dDirectImage& start, const dDirectImage& end,
                         const TransitionOptions& options, bool startTransparent,
                         bool endTransparent, const TransitionProgress& progress);

/// Kinds 17 to 22, 33, 34, 65, 66: the end picture revealed cell by cell.
bool MakeWipeTransition(TransitionFrames& list, AttributeFrame& attribute,
                        const dDirectImage& start, const dDirectImage& end, int kind, int frames,
                        const TransitionOptions& options, bool endTransparent,
                        const TransitionProgress& progress);

/// Kinds 129 to 132: the end picture pushes the start picture off the screen.
bool MakeScrollTransition(TransitionFrames& list, AttributeFrame& attribute,
                          const dDirectImage& start, const dDirectImage& end, int kind, int frames,
                          const TransitionOptions& options, const TransitionProgress& progress);

/// Kinds 257 to 266 (an effect of growing strength) and 513, 514 (random motion, seeded so
/// that a generation repeats).
bool MakeEffectTransition(TransitionFrames& list, AttributeFrame& attribute,
                          const dDirectImage& start, int kind, int frames,
                          const TransitionOptions& options, const TransitionProgress& progress);

/// Kinds 267 to 270: a blend from the start picture to its effect result.
bool MakeEffectBlendTransition(TransitionFrames& list, AttributeFrame& attribute,
                               const dDirectImage& start, int kind, int frames,
                               const TransitionOptions& options,
                               const TransitionProgress& progress);

/// Kinds 515, 516: the start picture turned once round, clockwise or counter-clockwise.
bool MakeRotateTransition(TransitionFrames& list, AttributeFrame& attribute,
                          const dDirectImage& start, int kind, int frames,
                          const TransitionOptions& options, const TransitionProgress& progress);

/// A frame of the effect kind (257 to 270, 513, 514) at its full strength on the start
/// picture; null for another kind or a failed effect.
std::unique_ptr<ImageFrame> MakeEndEffectFrame(AttributeFrame& attribute, const dDirectImage& start,
                                               int kind, const TransitionOptions& options);
