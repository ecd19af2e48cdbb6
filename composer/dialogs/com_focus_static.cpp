/*
 * Passes keyboard focus changes on to the parent widget as a message, provided the parent is also
 * a message target; with any other parent nothing is sent.
 */
#include "composer/dialogs/com_focus_static.h"

#include "composer/res/com_messages.h"
#include "platform/messages/message_bus.h"

CComFocusStatic::CComFocusStatic(QWidget* parent) : QFrame(parent) {
    // Tabbing gives this widget the focus; a mouse click does not.
    setFocusPolicy(Qt::TabFocus);
}

void CComFocusStatic::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    tell_parent(true);
}

void CComFocusStatic::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    tell_parent(false);
}

void CComFocusStatic::tell_parent(bool focused) {
    if (auto* page = dynamic_cast<platform::MessageTarget*>(parentWidget()))
        platform::SendMessage(page, WM_COM_ITEMFOCUS, focused ? 1 : 0, 0);
}
