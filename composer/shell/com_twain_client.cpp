/*
 * Binds the paste-from-scanner command to the frame and passes each delivered image to the active
 * document. The frame is the QObject parent, which ties this object's lifetime to it.
 */
#include "composer/shell/com_twain_client.h"

#include "composer/document/active_document.h"
#include "composer/document/composer_doc.h"
#include "composer/res/command_ids.h"
#include "composer/settings/com_preferences.h"
#include "composer/shell/main_frame.h"

CComTwainClient::CComTwainClient(CMainFrame& frame)
    : QObject(&frame),
      CQarTwainClient(frame, {tr("Failed to open TWAIN source manager."),
                              tr("Failed to open TWAIN data source."),
                              tr("Failed to enable TWAIN data source"),
                              tr("No scanner or camera was found. Connect one, switch it on and "
                                 "choose File > Acquire again."),
                              tr("Error was occurred in TWAIN.")}),
      frame_(frame) {
    frame.on_command(ID_PASTE_TWAIN, [this] {
        // The preference is read at each command, so a change applies without binding again.
        if (ThePreferences().enable_twain) OnPasteTwain();
    });
    frame.on_update(ID_PASTE_TWAIN,
                    [](platform::CCmdUI& ui) { ui.Enable(ThePreferences().enable_twain != 0); });
}

CComTwainClient::~CComTwainClient() {
    // Must run in this body: once it ends, virtual calls no longer reach this class's OnImage.
    CloseAll();
}

void CComTwainClient::OnPasteTwain() {
    Acquire(&frame_);
}

void CComTwainClient::OnImage(HGLOBAL dib) {
    if (CComposerDoc* document = GetActiveDocument()) document->AddImageFromDib(dib);
    // This method owns the handle and frees it even when no document is active.
    dWin::GlobalFree(dib);
}
