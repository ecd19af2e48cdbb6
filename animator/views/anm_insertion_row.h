#pragma once
// Where a frame view puts the rows of frames the document inserted.

/// The row the inserted frames start at, for the row the document names: the end (`count`)
/// for a negative row, and row 1 for row 0, because frames inserted at the attribute frame
/// go right after it.
constexpr int InsertionRow(int row, int count) {
    if (row < 0) return count;
    return row == 0 ? 1 : row;
}
