/*
 * Takes each image a TWAIN source delivers through the base class and passes it to the active
 * animation. OnImage asks m_active for the document and, when there is none, calls m_newDocument
 * and asks again. The client is a child of the frame widget, which deletes it.
 */
#include "animator/shell/anm_twain_client.h"

#include <span>

#include "animator/document/anm_doc.h"

CAnmTwainClient::CAnmTwainClient(QWidget& frame, std::function<CAnmDoc*()> active,
                                 std::function<void()> newDocument)
    : QObject(&frame),
      CQarTwainClient(frame, {tr("Failed to open TWAIN source manager."),
                              tr("Failed to open TWAIN data source."),
                              tr("Failed to enable TWAIN data source."),
                              tr("No scanner or camera was found. Connect one, switch it on and "
                                 "try again."),
                              tr("Error occurred in TWAIN.")}),
      m_frame(frame), m_active(std::move(active)), m_newDocument(std::move(newDocument)) {}

// Closes here, while the two callbacks still exist and OnImage still reaches this class; in the
// base destructor neither would hold.
CAnmTwainClient::~CAnmTwainClient() {
    CloseAll();
}

void CAnmTwainClient::OnImage(HGLOBAL dib) {
    CAnmDoc* doc = m_active();
    if (!doc && m_newDocument) {
        m_newDocument();
        doc = m_active();
    }
    // Without an animation to take it (a new one could not be made) the image is dropped.
    if (doc) {
        if (const auto* bytes = static_cast<const uint8_t*>(dWin::GlobalLock(dib))) {
            // The span only views the locked block, so it must not be used after the unlock.
            doc->InsertAcquiredImage(std::span(bytes, dWin::GlobalSize(dib)));
            dWin::GlobalUnlock(dib);
        }
    }
    // The block belongs to this method and is freed even when it was not inserted or could not be
    // locked.
    dWin::GlobalFree(dib);
}
