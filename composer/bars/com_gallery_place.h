#pragma once
// A template double-clicked in the gallery goes onto the canvas as if it had been dropped
// there: at the centre of the selected objects (so that a frame fits over them), or at the
// canvas centre when nothing is selected. The page decides how (background, frame,
// objects) and a logo takes the logo text; the whole placing is one undo step.

#include <cstdint>
#include <string>

class CComposerDoc;

/// Places the template at `path` as the gallery page `page` says; false when the document
/// took nothing.
bool PlaceGalleryTemplate(CComposerDoc& document, const std::string& path, int page,
                          const std::string& logo_text);

/// Makes the plain colour (0x00BBGGRR) the document's background as one undo step, as a
/// colour dropped on the canvas does; false when the document took nothing.
bool PlaceGalleryColor(CComposerDoc& document, uint32_t colorref);
