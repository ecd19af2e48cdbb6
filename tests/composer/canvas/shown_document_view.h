#pragma once
// A composer view over a new 640 x 480 document, shown without scroll bars or frame in a
// 400 x 300 client area at actual size, as the canvas tests start from.

#include "composer/canvas/composer_view.h"
#include "composer/document/composer_doc.h"
#include "composer/settings/com_preferences.h"

inline bool ShowDocumentView(CComposerDoc& doc, CComposerView& view) {
    ThePreferences().new_canvas_width = 640;
    ThePreferences().new_canvas_height = 480;
    if (!doc.OnNewDocument()) return false;
    doc.AddView(&view);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(400, 300);
    view.show();
    view.OnInitialUpdate();
    return true;
}
