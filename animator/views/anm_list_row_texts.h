#pragma once
// The texts of one row of the frame list: a frame's number and name, size, position,
// delay, disposal, transparency, palette, colours and interlace.

#include <array>
#include <string>

class AnmFrame;

inline constexpr int kAnmListColumns = 9;

/// The texts of `frame` shown at `row` of the list; columns a frame kind does not fill are
/// empty.
std::array<std::string, kAnmListColumns> ListRowTexts(const AnmFrame& frame, int row);

/// "+" before a value of 0 or more, nothing before a negative one: +10+20, -5+3.
std::string PositionText(int left, int top);

/// "%d: %s" with the row and the name.
std::string FrameLabel(int row, const std::string& name);
