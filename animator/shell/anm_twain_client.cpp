#include "animator/shell/anm_twain_client.h"

#include <QMessageBox>

#include <span>

#include "animator/document/anm_doc.h"
#include "platform/application_title.h"

CAnmTwainClient::CAnmTwainClient(QWidget& frame, std::function<CAnmDoc*()> active,
                                 std::function<void()> newDocument)
    : QObject(&frame), m_frame(frame), m_active(std::move(active)),
      m_newDocument(std::move(newDocument)) {
    m_messageBox = [this](const QString& text) {
        QMessageBox::information(&m_frame, QString::fromStdString(platform::ApplicationTitle()),
                                 text);
    };
}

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
            doc->InsertAcquiredImage(std::span(bytes, dWin::GlobalSize(dib)));
            dWin::GlobalUnlock(dib);
        }
    }
    dWin::GlobalFree(dib);
}

void CAnmTwainClient::OnError(int code) {
    switch (code) {
    case kTwainManagerFailed:
        m_messageBox(tr("Failed to open TWAIN source manager."));
        break;
    case kTwainSourceFailed:
        m_messageBox(tr("Failed to open TWAIN data source."));
        break;
    case kTwainEnableFailed:
        m_messageBox(tr("Failed to enable TWAIN data source."));
        break;
    case kTwainNoSource:
        m_messageBox(tr("No scanner or camera was found. Connect one, switch it on and try "
                        "again."));
        break;
    default:
        m_messageBox(tr("Error occurred in TWAIN."));
        break;
    }
}
