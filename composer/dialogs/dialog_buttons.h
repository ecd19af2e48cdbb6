#pragma once
// The OK, Cancel and Help row of the composer's small dialogs.

#include <cstdint>

class QDialog;
class QDialogButtonBox;

/// A button row for `dialog`: OK accepts through the dialog's `accept`, Cancel rejects and
/// Help opens the program's help at `help_context`.
QDialogButtonBox* MakeDialogButtons(QDialog* dialog, uint32_t help_context);
