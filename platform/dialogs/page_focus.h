#pragma once
// Where the keys go when a page of a wizard shows: the page's first control, as Tab would
// reach it, so that they never stay on the button row, where Cancel would take Enter or an
// arrow key would pass them on to it.

class QWidget;

namespace platform {

/// The first enabled control of `page` that Tab reaches; of a row of radio buttons, the
/// one that is on. Null when the page has none.
QWidget* FirstPageControl(QWidget* page);

/// Gives the focus to `page`'s first control, when it has one.
void FocusFirstPageControl(QWidget* page);

} // namespace platform
