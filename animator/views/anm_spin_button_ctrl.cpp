#include "animator/views/anm_spin_button_ctrl.h"

#include <QMouseEvent>

#include "animator/res/anm_messages.h"
#include "platform/messages/message_bus.h"

CAnmSpinButtonCtrl::CAnmSpinButtonCtrl(int id, QWidget* parent) : QSpinBox(parent), m_id(id) {}

void CAnmSpinButtonCtrl::mouseReleaseEvent(QMouseEvent* event) {
    QSpinBox::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // Posted, so the parent reads the value after the control has finished the release.
    platform::PostMessage(dynamic_cast<platform::MessageTarget*>(parentWidget()),
                          WM_ANM_SPINRELEASED, platform::WPARAM(m_id), 0);
}
