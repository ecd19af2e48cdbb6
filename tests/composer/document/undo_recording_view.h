#pragma once
// The active view as the effect operations and dialogs see it: the undo actions they send
// go to the document, counted.

#include <memory>

#include "composer/document/composer_doc.h"
#include "composer/res/com_messages.h"
#include "platform/messages/message_bus.h"
#include "toolkit/undo/undo_manager.h"

struct UndoRecordingView : platform::MessageTarget {
    CComposerDoc& doc;
    int actions = 0;
    explicit UndoRecordingView(CComposerDoc& document) : doc(document) {
        using platform::LPARAM;
        using platform::WPARAM;
        on_message(WM_COM_ADDUNDO, [this](WPARAM add, LPARAM action) {
            if (add) {
                ++actions;
                doc.AddUndoAction(
                    std::unique_ptr<CQarUndoAction>(reinterpret_cast<CQarUndoAction*>(action)));
            } else {
                doc.DiscardUndo();
            }
            return platform::LRESULT(0);
        });
        on_message(WM_COM_COMMITUNDO, [this](WPARAM, LPARAM) {
            doc.CommitUndo();
            return platform::LRESULT(0);
        });
    }
};
