#pragma once
// The contents of a resizable docking bar (the Object Stack, the Template Gallery). The
// main frame puts it into a dock window; the user changes its size by dragging the edge
// that faces the canvas. The bar keeps one size per dock state (docked top or bottom: its
// height; left or right: its width; floating: both) within its minimum and maximum, and
// lays its children out again right after a size change and once more 50 ms later.
// A width the frame's own resize forces on a bar docked at a side is not kept, nor is one
// below the bar's usable width; a bar squeezed below it asks the frame for its kept width
// again when the frame is resized or the bar shown.

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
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
    /// The narrowest width at a side that the bar is of use at (0 until set).
    void SetUsableWidth(int width) { usable_width_ = width; }
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// Docked at a side, squeezed below the usable width: asks the frame for the kept width,
    /// once the present layout has settled.
    void claim_kept_width();
    /// The bar is resized because the frame is: not the user's choice of width.
    bool squeezed_by_frame() const;
    QMainWindow* frame() const;

    int usable_width_ = 0;
    QSize min_size_{32, 32};
    QSize max_size_{1280, 1024};
    QSize horz_size_;
    QSize vert_size_;
    QSize float_size_;
    QTimer relayout_;
    QPointer<QMainWindow> watched_frame_;
    QSize frame_size_;
};
