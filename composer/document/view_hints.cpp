/*
 * Turns a hint number into flags for a view, starting with none set.
 */
#include "composer/document/view_hints.h"

ViewHintEffect EffectOfHint(intptr_t hint) {
    ViewHintEffect effect;
    switch (hint) {
    case kHintDocumentEmptied:
        effect.resetTools = true;
        effect.repaintAll = true;
        break;
    case kHintCanvasChanged:
        effect.repaintAll = true;
        break;
    // The object's area is added and repainted together with whatever was already in the dirty
    // area.
    case kHintObjectAdded:
    case kHintObjectRemoved:
    case kHintStackOrder:
    case kHintObjectChanged:
        effect.addObjectArea = true;
        effect.repaintDirty = true;
        break;
    case kHintObjectMoving:
        effect.addObjectArea = true;
        break;
    case kHintSelection:
        effect.refreshSelection = true;
        break;
    // Unlisted numbers, such as 8, return the effect with no flag set.
    default:
        break;
    }
    return effect;
}
