#pragma once
// A colour swatch button of the Gradation dialog with a tooltip naming which of the two
// colours it holds for the gradient ("Color 1" or "Color 2"), which changes when the
// colours swap roles.

#include "composer/widgets/com_color_button.h"

class CComTipColorButton : public CComColorButton {
  public:
    using CComColorButton::CComColorButton;

    /// Sets up the tooltip: "Color 2" when `second`, else "Color 1".
    void InitTip(bool second) { UpdateTip(second); }
    void UpdateTip(bool second);
};
