/*
 * Holds one program-wide document pointer and reaches the selected picture through it afresh on
 * each call, passing null along.
 */
#include "composer/document/active_document.h"

#include "composer/document/com_image.h"
#include "composer/document/composer_doc.h"

namespace {

// Not owned here, so it has to be reset before the document is destroyed.
CComposerDoc* active_document = nullptr;

} // namespace

void SetActiveDocument(CComposerDoc* document) {
    active_document = document;
}

CComposerDoc* GetActiveDocument() {
    return active_document;
}

CComImage* GetActiveImageObject() {
    return active_document ? active_document->GetSelectedImage() : nullptr;
}

dDirectImage* GetActiveImage() {
    CComImage* object = GetActiveImageObject();
    return object ? object->GetImage(kShownImage) : nullptr;
}

bool HasActiveImageObject() {
    return GetActiveImageObject() != nullptr;
}
