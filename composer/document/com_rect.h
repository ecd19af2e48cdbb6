#pragma once
// Rectangle arithmetic of the document: rectangles with right and bottom exclusive, as the
// objects' bounding rectangles are.

#include "core/model/dib_types.h"

/// True when the rectangle holds no pixel.
inline bool IsRectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

/// The common part of two rectangles; an empty rectangle when they do not meet.
RECT IntersectRect(const RECT& a, const RECT& b);

/// The smallest rectangle holding both; an empty one does not contribute.
RECT UnionRect(const RECT& a, const RECT& b);

inline RECT OffsetRect(const RECT& r, int32_t dx, int32_t dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
