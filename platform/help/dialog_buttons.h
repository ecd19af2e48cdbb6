#pragma once
// The button rows of both programs' small dialogs: OK, Cancel and Help, and the column of
// the dialogs that preview an effect on the picture.

#include <cstdint>

class QDialog;
class QDialogButtonBox;
class QPushButton;
class QVBoxLayout;

/// A button row for `dialog`: OK accepts through the dialog's `accept`, Cancel rejects and
/// Help opens the program's help at `help_context`.
QDialogButtonBox* MakeDialogButtons(QDialog* dialog, uint32_t help_context);

/// The button column of a dialog that previews on the picture: OK (the default), Cancel,
/// Preview, Reset and Help over a stretch. OK accepts through the dialog's `accept`, Cancel
/// rejects through its `reject` and Help opens the program's help at `help_context`; the
/// dialog connects Preview and Reset itself.
struct PreviewButtonColumn {
    QVBoxLayout* layout;
    QPushButton* ok;
    QPushButton* preview;
    QPushButton* reset;
};
PreviewButtonColumn MakePreviewButtonColumn(QDialog* dialog, uint32_t help_context);
