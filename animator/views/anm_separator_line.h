#pragma once
// An etched line: a shadow line and a highlight line beside it, across the window's longer
// side.

#include <QLine>
#include <QWidget>

#include <utility>

class CAnmSeparatorLine : public QWidget {
  public:
    explicit CAnmSeparatorLine(QWidget* parent = nullptr) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent* event) override;
};

/// The shadow line and the highlight line of a w x h separator: vertical at x = w / 2 - 1
/// and w / 2 when w < h, else horizontal at y = h / 2 - 1 and h / 2.
std::pair<QLine, QLine> SeparatorLines(int w, int h);
