#pragma once
// Puts the composer's bars into the main frame's places, before the frame restores their
// stored layout: the Color Palette, the gallery, the Object Stack, the Paint Tool bar, the
// Crop bar, the Red Eyes bar and the Effect Palette, the maker of the Cross dialog, and the
// scanning command.
// Also tells the canvas and the effect operations what they need of the frame and its bars.

#include <filesystem>
#include <functional>

#include "composer/canvas/composer_view.h"
#include "platform/commands/command_router.h"

class CComposerDoc;
class CMainFrame;

/// `document` gives the program's document at the moment a bar needs it (the program
/// replaces it on New and Open); `open_file` opens a picture or document in the program,
/// for the contents browser.
void PlugComposerBars(CMainFrame& frame, std::function<CComposerDoc*()> document,
                      platform::CommandRouter& router,
                      std::function<void(const std::filesystem::path&)> open_file);

/// The frame's status panes, the tool panes' states, the gallery's page, the Crop bar's
/// fuzziness, the Paint Tool bar's settings and the palette's colours for the canvas.
ComViewHooks CanvasHooks(CMainFrame& frame, platform::CommandRouter& router);
