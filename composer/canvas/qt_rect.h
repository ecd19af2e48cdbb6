#pragma once
// A RECT (left, top, right, bottom) as Qt's rectangle (left, top, width, height).

#include <QRect>

#include "core/model/dib_types.h"

inline QRect to_qrect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
