#include "composer/shell/com_twain_client.h"

#include <QApplication>
#include <QMessageBox>
#include <QStatusBar>

#include "composer/document/active_document.h"
#include "composer/document/composer_doc.h"
#include "composer/res/command_ids.h"
#include "composer/settings/com_preferences.h"
#include "composer/shell/main_frame.h"
#include "platform/application_title.h"

CComTwainClient::CComTwainClient(CMainFrame& frame) : QObject(&frame), frame_(frame) {
    message_box_ = [this](const QString& text) {
        QMessageBox::information(&frame_, QString::fromStdString(platform::ApplicationTitle()),
                                 text);
    };
    frame.on_command(ID_PASTE_TWAIN, [this] {
        if (ThePreferences().enable_twain) OnPasteTwain();
    });
    frame.on_update(ID_PASTE_TWAIN,
                    [](platform::CCmdUI& ui) { ui.Enable(ThePreferences().enable_twain != 0); });
}

CComTwainClient::~CComTwainClient() {
    CloseAll();
}

void CComTwainClient::OnPasteTwain() {
    Acquire(&frame_);
}

void CComTwainClient::OnListingSources(bool started) {
    // The search blocks the program for as long as the devices take to answer: say so.
    if (started) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        frame_.SetStatusText(tr("Looking for scanners..."));
        frame_.statusBar()->repaint();
    } else {
        frame_.SetStatusText(QString());
        QApplication::restoreOverrideCursor();
    }
}

void CComTwainClient::OnImage(HGLOBAL dib) {
    if (CComposerDoc* document = GetActiveDocument()) document->AddImageFromDib(dib);
    dWin::GlobalFree(dib);
}

void CComTwainClient::OnError(int code) {
    switch (code) {
    case kTwainManagerFailed:
        message_box_(tr("Failed to open TWAIN source manager."));
        break;
    case kTwainSourceFailed:
        message_box_(tr("Failed to open TWAIN data source."));
        break;
    case kTwainEnableFailed:
        message_box_(tr("Failed to enable TWAIN data source"));
        break;
    case kTwainNoSource:
        message_box_(tr("No scanner or camera was found. Connect one, switch it on and choose "
                        "File > Acquire again."));
        break;
    default:
        message_box_(tr("Error was occurred in TWAIN."));
        break;
    }
}
