/*
 * Updates the hold flag before QSlider handles the button, so slots it calls already see the new
 * state.
 */
#include "animator/views/anm_slider_ctrl.h"

#include <QMouseEvent>

void CAnmSliderCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_tracking = 1;
    QSlider::mousePressEvent(event);
}

void CAnmSliderCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_tracking = 0;
    QSlider::mouseReleaseEvent(event);
}
