#pragma once
// The document of the main window, for the panes and dialogs that work on the selected
// picture without holding the document (the paint, red-eye and effect panes).

class CComposerDoc;
class CComImage;
class dDirectImage;

/// Makes `document` the main window's active document (null when there is none). A
/// document that is destroyed stops being the active one.
void SetActiveDocument(CComposerDoc* document);
CComposerDoc* GetActiveDocument();

/// The active document's selected picture; null without one.
CComImage* GetActiveImageObject();
/// That picture's shown image (display image, else source image); null without one.
dDirectImage* GetActiveImage();
bool HasActiveImageObject();
