#pragma once
// A drawing helper with which property pages frame their item views (the raised 3-D edge
// is the platform's, `platform/drawing/frame_edges.h`).

class QPainter;
class QRect;

/// Fills `outer` without `inner` with the button-face colour; `inner` stays untouched.
void FillAroundRect(QPainter& painter, const QRect& outer, const QRect& inner);
