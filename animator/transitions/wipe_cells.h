#pragma once
// The cells of a wipe: the screen cut into n rectangles in the order in which the end
// picture is revealed over the start picture.

#include <vector>

/// A rectangle of the logical screen, right and bottom exclusive.
struct WipeCell {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const WipeCell&) const = default;
};

/// The n cells of a wipe kind (17 to 22, 33, 34, 65, 66) on a width x height screen, in
/// display order (reversed kinds already reversed). Kind 66 shuffles with the shared C
/// run-time generator. Empty for another kind, n below 1 or an empty screen. Cells of
/// the spiral and mosaic bands may reach below the screen; the caller clips them.
std::vector<WipeCell> WipeCells(int kind, int width, int height, int n);
