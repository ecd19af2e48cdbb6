#pragma once
// Puts the composer's bars into the main frame's places, before the frame restores their
// stored layout: the Color Palette and the Object Stack, and the scanning command.

#include "platform/command_router.h"

class CComposerDoc;
class CMainFrame;

void PlugComposerBars(CMainFrame& frame, CComposerDoc& document, platform::CommandRouter& router);
