#pragma once
// The Composer's installed data: the templates of the Template Gallery's pages, the Effect
// Palette's sample picture and the manual's page of the main window, each looked for where
// the window that shows it looks.

#include <vector>

#include "platform/start/installed_data.h"

std::vector<platform::InstalledPiece> CheckComposerData();
