#pragma once
// A splitter whose bar can be locked: while locked, the bar ignores the mouse and shows the
// default cursor, so the pane sizes stay where the owner put them.

#include <QSplitter>
#include <QSplitterHandle>

class CAnmSplitterWnd : public QSplitter {
  public:
    explicit CAnmSplitterWnd(Qt::Orientation orientation, QWidget* parent = nullptr)
        : QSplitter(orientation, parent) {}

    /// Non-zero: the bar does not move.
    int m_lock = 0;

  protected:
    QSplitterHandle* createHandle() override;
};
