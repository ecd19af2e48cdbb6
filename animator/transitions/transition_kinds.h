#pragma once
// The 33 transition kinds in the order the kind list shows them, and the check of a frame
// count against a kind and the animation's size.

#include <array>
#include <cstdint>
#include <string>

class AttributeFrame;

/// One row of the kind list: the code that settings store and generators take, its name.
struct TransitionKindRow {
    int code;
    uint32_t stringId;
    const char* name;
};

extern const std::array<TransitionKindRow, 33> TransitionKindTable;

/// The code of a list row; 0 outside 0..32.
int KindFromIndex(int index);

/// 1 for the effect ramps and cross-fades, 2 for random motion, 3 for rotations, else 0.
int TransitionCategory(int kind);

/// Kinds whose start and end may be swapped (the effect kinds).
bool IsEffectKind(int kind);

/// Kinds shown with the effect icon.
bool IsFilterKind(int kind);

/// The message that refuses `frames` for the kind on this screen: empty when the count
/// is accepted. An unknown kind is refused with an empty message too, so `accepted` says
/// which it is.
struct TransitionCheck {
    bool accepted = false;
    std::string message;
};
TransitionCheck CheckTransitionFrames(int width, int height, int kind, int frames);
