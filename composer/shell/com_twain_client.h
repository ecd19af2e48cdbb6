#pragma once
// The composer's scanning: File > Acquire lets the user pick a scanner or camera and puts
// every image it delivers into the document as a new picture object. It lives as long as
// the main window and closes the scanner when the window goes.

#include <QObject>

#include "toolkit/twain/twain_session.h"

class CMainFrame;
class QString;

class CComTwainClient : public QObject, public CQarTwainClient {
  public:
    /// Handles the frame's command "Paste from TWAIN" (enabled with the preference "Enable
    /// Twain").
    explicit CComTwainClient(CMainFrame& frame);
    ~CComTwainClient() override;

    /// The command: opens the source manager the first time, then lets the user choose a
    /// source and acquires from it.
    void OnPasteTwain();

  protected:
    void OnImage(HGLOBAL dib) override;

  private:
    CMainFrame& frame_;
};
