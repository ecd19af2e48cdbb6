#pragma once
// The main window's placement, kept per screen size: the section is named after the screen
// size each time the object is read or written, so a change of screen size reads and writes
// the new size's section and leaves the old one as it was.

#include <string>

#include "animator/settings/anm_settings.h"

class CAnmWindowPlacement : public CAnmSettings {
  public:
    void LoadSectionName() override;
    void Load() override;
    void Save() override;

    /// The placement as text (see `PlacementToText`); empty when none was stored.
    std::string main_window_placement;
};
