#pragma once
// The preferences of the running animator. The application loads them at start-up and its
// writers save them; the document and its frames read them here. A program that loads none
// (a test, a tool) sees the defaults.

#include "animator/settings/anm_preferences.h"

CAnmPreferences& AnmAppPreferences();
