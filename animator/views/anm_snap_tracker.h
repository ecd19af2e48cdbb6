#pragma once
// The frame canvas's tracker: edges snap to a grid step, and every change is told to a
// window so that it can show what the drag would do.

#include "animator/views/anm_rect_tracker.h"

namespace platform {
class MessageTarget;
}

class CAnmSnapTracker : public CAnmRectTracker {
  public:
    /// What the last adjusted handle did.
    enum Kind : int { kindMove = 1, kindResize = 2 };

    /// Receives WM_ANM_TRACKERCHANGED after each change; null: nobody.
    platform::MessageTarget* m_notify = nullptr;
    bool m_snap = false;
    /// Snapping is skipped for a step below 1.
    int m_step = 1;
    int m_lastKind = kindMove;

  protected:
    void AdjustRect(int handle, RECT& rect) override;
    void OnChangedRect(const RECT& old) override;
};
