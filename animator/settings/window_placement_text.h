#pragma once
// The main window's placement as it is kept in the settings: under a section named after the
// screen size, so that each screen size keeps its own layout, as ten hexadecimal fields.

#include <string>

#include "platform/settings/window_placement.h"

/// "Window\<width>x<height>" of the current screen ("Window\1024x768").
std::string GetWindowSectionName();

/// The ten fields after the length, in record order, as lower-case hexadecimal joined by
/// ':'; negative values appear as their 32-bit two's complement.
std::string PlacementToText(const platform::WindowPlacement& placement);

/// Clears `placement`, sets its length and reads the ten fields of `text`; true only when
/// all ten were read.
bool TextToPlacement(const std::string& text, platform::WindowPlacement& placement);
