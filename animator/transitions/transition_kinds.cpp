/*
 * Holds the table of transition kinds and decides whether a frame count suits a kind on a given
 * screen. CheckTransitionFrames picks the rule by kind: a plain minimum, a limit by the number of
 * cells, or a limit by nested rectangles. The helpers return either ok() or a refusal carrying the
 * text to show. Kinds are passed around by code, and KindFromIndex translates a list row into one.
 */
#include "animator/transitions/transition_kinds.h"

#include <cstdio>

// The row position is the index KindFromIndex takes, and it does not follow the codes: row 14 is
// code 1. Moving a row changes which kind an index selects.
const std::array<TransitionKindRow, 33> TransitionKindTable = {{
    {17, 9001, "Wipe (Top -> Bottom)"},
    {18, 9002, "Wipe (Bottom -> Top)"},
    {19, 9003, "Wipe (Right -> Left)"},
    {20, 9004, "Wipe (Left -> Right)"},
    {21, 9028, "Wipe (In -> Out)"},
    {22, 9029, "Wipe (Out -> In)"},
    {33, 9005, "Rectangle Wipe (In -> Out)"},
    {34, 9006, "Rectangle Wipe (Out -> In)"},
    {65, 9011, "Mosaic Wipe (Regular)"},
    {66, 9012, "Mosaic Wipe (Random)"},
    {129, 9007, "Scroll (Top -> Bottom)"},
    {130, 9008, "Scroll (Bottom -> Top)"},
    {131, 9009, "Scroll (Right -> Left)"},
    {132, 9010, "Scroll (Left -> Right)"},
    {1, 9000, "Blend"},
    {257, 9013, "Blur"},
    {258, 9014, "Vortex"},
    {259, 9015, "Tile"},
    {260, 9016, "Mosaic"},
    {261, 9017, "Noise"},
    {262, 9018, "Oil Painting"},
    {263, 9019, "Scatter"},
    {264, 9020, "Pinch"},
    {265, 9021, "Center Focus"},
    {266, 9022, "Zoom"},
    {267, 9023, "Gray Scale"},
    {268, 9024, "Bilevel"},
    {269, 9025, "Sepia"},
    {270, 9026, "Half Tone"},
    {513, 9100, "Motion Blur"},
    {514, 9101, "Wind"},
    {515, 9102, "Rotate (Clockwise)"},
    {516, 9103, "Rotate (Counterclockwise)"},
}};

namespace {

constexpr const char* kNotForImage = "Cannot create the transition for selected image.";

// A pattern with one number ignores `b`. Text beyond 127 characters would be cut off.
std::string format(const char* pattern, int a, int b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

std::string exceed(int least) {
    return format("Number of frames must exceed %d.", least);
}

std::string between(int least, int most) {
    return format("Number of frames must exceed %d and not exceed %d.", least, most);
}

std::string two_lines(const char* second) {
    return std::string(kNotForImage) + "\n" + second;
}

TransitionCheck ok() {
    return {true, {}};
}

TransitionCheck refuse(std::string message) {
    return {false, std::move(message)};
}

// The bound itself is accepted: with a least of 3, 3 frames pass and 2 are refused.
TransitionCheck at_least(int frames, int least) {
    return frames >= least ? ok() : refuse(exceed(least));
}

// The strip, scroll and grid kinds: one cell per frame after the first, at most M cells.
TransitionCheck cells(int frames, int measure, const char* too_small, int smallest) {
    // The size is tested before the count, since no count helps a screen that is too small. With a
    // measure of 10, 3 to 11 frames pass and 12 are refused.
    if (measure < smallest) return refuse(two_lines(too_small));
    // The general rule would also allow just 3 frames here; the separate case gives a message that
    // names the single count.
    if (measure == 2) return frames == 3 ? ok() : refuse("Number of frames should be 3.");
    if (frames < 3) return refuse(exceed(3));
    if (frames - 1 > measure) return refuse(between(3, measure + 1));
    return ok();
}

TransitionCheck rectangles(int frames, int width, int height) {
    if (width < 3 || height < 3)
        return refuse(two_lines("Width and height of animation should exceed 3."));
    if (frames < 6) return refuse(exceed(6));
    // The 3-pixel side must be tested first: on a 3 x 3 screen the square formula gives 4, so at
    // most 5 frames, below the minimum of 6. A 10 x 10 screen gives 18 and allows 6 to 19 frames.
    int most;
    if (width == 3 || height == 3)
        most = 5;
    else if (width == height)
        most = 2 * width - 2;
    else if (width < height)
        most = 2 * width - 1;
    else
        most = 2 * height - 2;
    // A 3-pixel side allows exactly 6 frames; naming the bound once reads better than
    // "exceed 6 and not exceed 6".
    if (frames - 1 > most)
        return refuse(most == 5 ? std::string("Number of frames should be 6.")
                                : between(6, most + 1));
    return ok();
}

} // namespace

int KindFromIndex(int index) {
    if (index < 0 || index >= int(TransitionKindTable.size())) return 0;
    return TransitionKindTable[size_t(index)].code;
}

// Code 1, the wipes and the scrolls share 0 with unknown codes, so 0 does not prove a kind
// invalid.
int TransitionCategory(int kind) {
    if (kind >= 257 && kind <= 270) return 1;
    if (kind == 513 || kind == 514) return 2;
    if (kind == 515 || kind == 516) return 3;
    return 0;
}

bool IsEffectKind(int kind) {
    return kind >= 257 && kind <= 270;
}

bool IsFilterKind(int kind) {
    return IsEffectKind(kind) || (kind >= 513 && kind <= 516);
}

TransitionCheck CheckTransitionFrames(int width, int height, int kind, int frames) {
    switch (kind) {
    case 1:
    case 515:
    case 516:
        return at_least(frames, 3);
    case 17:
    case 18:
    case 129:
    case 130:
        // For the scrolls this keeps frames - 1 within the distance, so each step moves the window
        // by at least one pixel.
        return cells(frames, height, "Height of animation should exceed 2.", 2);
    case 19:
    case 20:
    case 131:
    case 132:
        return cells(frames, width, "Width of animation should exceed 2.", 2);
    case 21:
    case 22:
    case 65:
    case 66:
        // These kinds are limited by the screen's area instead of one side: 4 x 3 pixels allow up
        // to 13 frames.
        return cells(frames, width * height, "Width and height of animation should exceed 2.", 2);
    case 33:
    case 34:
        return rectangles(frames, width, height);
    default:
        if (TransitionCategory(kind) == 1 || TransitionCategory(kind) == 2)
            return at_least(frames, 2);
        // The default result is a refusal with an empty message, which also covers the 0 that
        // KindFromIndex returns for a bad index.
        return {};
    }
}
