#pragma once
// The single entry the Making Transition dialog uses: checks the frame count, runs the
// kind's generator and spreads the duration over the new frames.

#include <functional>
#include <string>

#include "animator/transitions/transition_frames.h"

/// What to generate. The pictures are screen-sized and stay the caller's.
struct TransitionRequest {
    AttributeFrame* attribute = nullptr;
    const dDirectImage* start = nullptr;
    const dDirectImage* end = nullptr;
    int kind = 0;
    int frames = 0;
    int seconds = 1;
    TransitionOptions options;
    bool startTransparent = false;
    bool endTransparent = false;
    TransitionProgress progress;
};

/// Shows one message box with an OK button.
using TransitionMessage = std::function<void(const std::string& text)>;

/// The text shown when a generation fails.
inline constexpr const char* kTransitionFailed = "Failed to create the transition.";

/// Empties `list` (which owns nothing the caller still needs) and fills it with the new
/// frames, their delays set. False after showing the refusal or failure message; an
/// unknown kind fails without a message.
bool GenerateTransition(TransitionFrames& list, const TransitionRequest& request,
                        const TransitionMessage& message);

/// Checks the frame count for the kind on the attribute frame's screen; shows the refusal
/// and returns false when it does not suit.
bool ValidateTransitionFrames(const AttributeFrame& attribute, int kind, int frames,
                              const TransitionMessage& message);

/// Sets every frame's delay so that together they last `seconds`; false for an empty list.
bool DistributeTransitionTime(TransitionFrames& list, int seconds);
