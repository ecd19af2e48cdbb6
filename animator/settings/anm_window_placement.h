#pragma once
// The main window's placement, kept per screen size: the section is named after the screen
// size each time the object is read or written, so a change of screen size reads and writes
// the new size's section and leaves the old one as it was. The bars' layout is kept beside it.

#include <string>

#include "animator/settings/anm_settings.h"

class CAnmWindowPlacement : public CAnmSettings {
  public:
    void LoadSectionName() override;
    void Load() override;
    void Save() override;

    /// The placement as text (see `PlacementToText`); empty when none was stored.
    std::string main_window_placement;
    /// The bars' layout as hexadecimal text, in the subsection "Bar State" of the screen
    /// size's section; empty when none was stored or the stored text is far too long to be
    /// a layout.
    std::string bar_state;
};
