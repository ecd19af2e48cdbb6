#pragma once
// The hints with which the composer's document tells its views what changed
// (`UpdateAllViews`), and what a canvas view does with each. Views implement
// `platform::CView::OnUpdate` by looking the hint up with `EffectOfHint`; the object given
// with kHintObjectAdded to kHintObjectMoving is the changed canvas object, whose bounding rectangle
// is taken when the view handles the hint.

#include <cstdint>

/// Hint numbers of the composer's document.
enum ComViewHint : intptr_t {
    kHintCanvasChanged = 1,   ///< the whole canvas changed (background, undo, redo, alignment)
    kHintDocumentEmptied = 2, ///< the document was emptied
    kHintObjectAdded = 3,     ///< an object was added to the stack
    kHintObjectRemoved = 4,   ///< an object was removed from the stack
    kHintStackOrder = 5,      ///< the stack order changed
    kHintObjectChanged = 6,   ///< an object changed its shape, image or place
    kHintObjectMoving = 7,    ///< an object is about to change its bounding rectangle
    kHintSelection = 10,      ///< the selection changed
};

/// What a canvas view does in answer to a hint.
struct ViewHintEffect {
    bool repaintAll = false;       ///< invalidate the whole view
    bool resetTools = false;       ///< leave the current tool's state
    bool addObjectArea = false;    ///< add the object's bounding rectangle to the dirty area
    bool repaintDirty = false;     ///< repaint the dirty area (and clear it)
    bool refreshSelection = false; ///< redraw the selection display (trackers, status)

    bool operator==(const ViewHintEffect&) const = default;
};

/// The effect of `hint`; an unknown hint does nothing. kHintObjectMoving only records the
/// object's current area, so that the kHintObjectChanged that follows the change repaints
/// the old area too.
ViewHintEffect EffectOfHint(intptr_t hint);
