/*
 * Intersects and unites rectangles, turning an empty result into the one form 0, 0, 0, 0 whatever
 * coordinates the inputs had.
 */
#include "composer/document/com_rect.h"

#include <algorithm>

RECT IntersectRect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that merely touch, such as 0..10 and 10..20, give left 10 and right 10, which is
    // empty.
    if (IsRectEmpty(r)) return RECT{0, 0, 0, 0};
    return r;
}

RECT UnionRect(const RECT& a, const RECT& b) {
    if (IsRectEmpty(a)) return IsRectEmpty(b) ? RECT{0, 0, 0, 0} : b;
    if (IsRectEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}
