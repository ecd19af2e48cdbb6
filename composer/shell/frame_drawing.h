#pragma once
// The two drawing helpers with which property pages frame their item views.

class QPainter;
class QRect;

/// A raised 3-D frame on the edge pixels of `rect`: top and left in the button highlight
/// colour, bottom and right (including the two far corners) in the button shadow colour.
void DrawRaisedFrame(QPainter& painter, const QRect& rect);

/// Fills `outer` without `inner` with the button-face colour; `inner` stays untouched.
void FillAroundRect(QPainter& painter, const QRect& outer, const QRect& inner);
