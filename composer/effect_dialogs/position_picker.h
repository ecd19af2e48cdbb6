#pragma once
// What every position picker of the effect dialogs is: a dragged control (see
// `DraggedControl`) that repaints when the application's palette changes.

#include <QWidget>

#include "platform/messages/message_bus.h"

#include "composer/effect_dialogs/dragged_control.h"

class CComPositionPicker : public DraggedControl<QWidget>, public platform::MessageTarget {
  public:
    /// `release_moves`: the release moves the picker once more to where the button came up.
    explicit CComPositionPicker(QWidget* parent, bool release_moves);
};
