/*
 * Grows an overlapping entry in place as rectangles are added, and hands entries out from the
 * head.
 */
#include "composer/canvas/dirty_list.h"

#include "composer/document/com_rect.h"

void DirtyList::Add(const RECT& rect) {
    for (RECT& entry : entries_) {
        if (!IsRectEmpty(IntersectRect(entry, rect))) {
            // For example, (0,0,10,10) and (5,5,20,20) become (0,0,20,20).
            entry = UnionRect(entry, rect);
            return;
        }
    }
    entries_.push_front(rect);
}

bool DirtyList::PopHead(RECT& rect) {
    if (entries_.empty()) return false;
    rect = entries_.front();
    entries_.pop_front();
    return true;
}
