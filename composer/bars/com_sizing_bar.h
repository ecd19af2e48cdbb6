#pragma once
// The contents of a resizable docking bar (the Object Stack, the Template Gallery). The
// main frame puts it into a dock window; the user changes its size by dragging the edge
// that faces the canvas. The bar keeps one size per dock state (docked top or bottom: its
// height; left or right: its width; floating: both) within its minimum and maximum, and
// lays its children out again right after a size change and once more 50 ms later.

#include <QDockWidget>
#include <QSize>
#include <QTimer>
#include <QWidget>

class CComSizingBar : public QWidget {
  public:
    static constexpr int kRelayoutMilliseconds = 50;

    /// All three dock sizes start at (cx, cy).
    CComSizingBar(int cx, int cy, QWidget* parent = nullptr);

    /// The dock window that holds the bar; null before the frame plugs it in.
    QDockWidget* GetDock() const;
    bool IsFloating() const;
    /// Docked at the top or bottom of the frame.
    bool IsHorzDocked() const;
    /// Floats a docked bar and docks a floating one.
    void ToggleDocking();

    /// The size the bar asks for in its present dock state.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return min_size_; }
    /// Fixes the width (as the Object Stack does): minimum, maximum and dock widths all
    /// become `width`.
    void SetFixedBarWidth(int width);
    QSize GetHorzDockSize() const { return horz_size_; }
    QSize GetVertDockSize() const { return vert_size_; }
    QSize GetFloatSize() const { return float_size_; }

    /// Lays the children out in the client area; the bars override it.
    virtual void RecalcLayout() {}

  protected:
    /// Widens the size the bar first asks for, docked or floating, to at least `width`; the
    /// user may still make it narrower.
    void WidenStartSize(int width);
    void resizeEvent(QResizeEvent* event) override;

  private:
    QSize min_size_{32, 32};
    QSize max_size_{1280, 1024};
    QSize horz_size_;
    QSize vert_size_;
    QSize float_size_;
    QTimer relayout_;
};
