#pragma once
// The Brightness/Contrast dialog: nine variations in a 3 x 3 grid, brighter at the top,
// darker at the bottom, lower contrast at the left and higher at the right, with the
// current result in the middle.

#include "composer/dialogs/com_correct_dlg.h"

class CComBrightContDlg : public CComCorrectDlg {
  public:
    /// Opens on the active document's selected picture; changes are reported to `view`.
    explicit CComBrightContDlg(platform::MessageTarget* view, QWidget* parent = nullptr);
};
