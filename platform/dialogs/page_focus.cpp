/*
 * Finds the control of a page that Tab would reach first by walking Qt's focus chain, then moves
 * the focus there.
 */
#include "platform/dialogs/page_focus.h"

#include <QRadioButton>
#include <QWidget>

namespace platform {

namespace {

/// The button that is on in the row of `radio`, or `radio` itself.
QWidget* checked_in_row(QRadioButton* radio) {
    // A radio outside an exclusive group stands for itself.
    if (radio->isChecked() || !radio->autoExclusive()) return radio;
    for (QRadioButton* other :
         radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (other->isChecked() && other->autoExclusive() && other->isEnabled()) return other;
    return radio;
}

} // namespace

QWidget* FirstPageControl(QWidget* page) {
    // The chain is a ring that also passes through widgets outside the page, so coming back to the
    // page ends the search.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        // Visibility is asked relative to the page, so this works before the page is shown.
        if (!page->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
            !w->isVisibleTo(page))
            continue;
        if (auto* radio = qobject_cast<QRadioButton*>(w)) return checked_in_row(radio);
        return w;
    }
    return nullptr;
}

void FocusFirstPageControl(QWidget* page) {
    if (QWidget* control = page ? FirstPageControl(page) : nullptr)
        control->setFocus(Qt::TabFocusReason);
}

} // namespace platform
