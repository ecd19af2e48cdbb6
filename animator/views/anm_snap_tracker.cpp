/*
 * Rounds the dragged edges to multiples of the step, then hands the rectangle to the base class
 * for the minimum size.
 */
#include "animator/views/anm_snap_tracker.h"

#include "animator/res/anm_messages.h"
#include "platform/messages/message_bus.h"

void CAnmSnapTracker::AdjustRect(int handle, RECT& rect) {
    m_lastKind = handle == hitMiddle ? kindMove : kindResize;
    if (m_snap && m_step >= 1) {
        const int s = m_step;
        // Integer division truncates toward zero, so negative edges snap toward zero too.
        if (handle == hitMiddle) {
            // Opposite edges shift by the same amount, which keeps the size: with step 8, left 13
            // and right 30 become 8 and 25.
            const int dx = -(rect.left % s), dy = -(rect.top % s);
            rect.left += dx;
            rect.right += dx;
            rect.top += dy;
            rect.bottom += dy;
        } else {
            if (handle == 0 || handle == 3 || handle == 7) rect.left = s * (rect.left / s);
            if (handle == 0 || handle == 1 || handle == 4) rect.top = s * (rect.top / s);
            if (handle == 1 || handle == 2 || handle == 5) rect.right = s * (rect.right / s);
            if (handle == 2 || handle == 3 || handle == 6) rect.bottom = s * (rect.bottom / s);
        }
    }
    // The minimum size is applied last, so it can leave an edge off the grid.
    CAnmRectTracker::AdjustRect(handle, rect);
}

void CAnmSnapTracker::OnChangedRect(const RECT& old) {
    if (m_notify) platform::SendMessage(m_notify, WM_ANM_TRACKERCHANGED, 0, 0);
    CAnmRectTracker::OnChangedRect(old);
}
