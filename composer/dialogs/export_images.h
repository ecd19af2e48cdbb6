#pragma once
// The two images the save wizard offers for a document: the canvas with its objects, cut to
// the selection when there is one, and the objects alone.

class CComposerDoc;
class dDirectImage;

struct CComExportImages {
    dDirectImage* canvas = nullptr;  ///< the caller's; null when the export area is empty
    dDirectImage* objects = nullptr; ///< the caller's; null without objects or when it equals
                                     ///< the canvas image byte for byte
};

/// Renders both images of the document. The canvas image covers the canvas, or its part
/// under the union of the selected objects; the objects image flattens the selected objects
/// (all objects when none is selected) over transparent black.
CComExportImages MakeExportImages(const CComposerDoc& document);
