#pragma once
// Scanning into an animation: the command "Insert image from TWAIN device" lets the user
// pick a scanner or camera and inserts every image it delivers into the active animation
// as a new frame, making an animation first when none is open. It closes the scanner when
// it goes.

#include <QObject>

#include <functional>

#include "toolkit/twain/twain_session.h"

class CAnmDoc;
class QString;

class CAnmTwainClient : public QObject, public CQarTwainClient {
  public:
    /// `active` gives the active animation (null: none), `newDocument` opens a new one.
    CAnmTwainClient(QWidget& frame, std::function<CAnmDoc*()> active,
                    std::function<void()> newDocument);
    ~CAnmTwainClient() override;

    /// The command: opens the source manager the first time, then lets the user choose a
    /// source and acquires from it.
    void OnTwainAcquire() { Acquire(&m_frame); }

  protected:
    void OnImage(HGLOBAL dib) override;

  private:
    QWidget& m_frame;
    std::function<CAnmDoc*()> m_active;
    std::function<void()> m_newDocument;
};
