#pragma once
// The Animator's installed data: the sample animations that "Open Sample File" lists and
// the manual's page of the main window, each looked for where the command looks.

#include <vector>

#include "platform/start/installed_data.h"

std::vector<platform::InstalledPiece> CheckAnimatorData();
