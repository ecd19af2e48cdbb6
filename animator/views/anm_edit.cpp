/*
 * Posts WM_ANM_FOCUSLOST with the control id to the parent widget once the base class has handled
 * the focus loss; the cast yields null for a parent that is no message target.
 */
#include "animator/views/anm_edit.h"

#include "animator/res/anm_messages.h"
#include "platform/messages/message_bus.h"

CAnmEdit::CAnmEdit(int id, QWidget* parent) : QLineEdit(parent), m_id(id) {}

void CAnmEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    platform::PostMessage(dynamic_cast<platform::MessageTarget*>(parentWidget()), WM_ANM_FOCUSLOST,
                          platform::WPARAM(m_id), 0);
}
