#pragma once
// The brush size window of the Paint Tool bar: two rows of six tip previews. Which tips the
// rows show depends on the tool (its mode): hard round tips over soft round ones for the
// brushes and the eraser, hard round over square for the pen and the line, one row of round
// or square tips for the shapes, nothing for the fills and the zoom. A click selects a
// cell; the selected cell gives the size, roundness and softness of the next press.

#include <QImage>
#include <QScrollArea>
#include <QWidget>

#include <array>
#include <cstdint>

class dDirectImage;

/// Tip kinds of a preview cell.
enum ComTipKind : int32_t {
    kTipNone = 0,
    kTipHardRound = 1,
    kTipSoftRound = 2,
    kTipSquare = 3,
};

/// One cell: a 45 x 45 preview of a hard round, soft round or square tip in the window-text
/// colour over the window colour, framed in red when selected.
class CComTipPreview : public QWidget {
  public:
    static constexpr int kCell = 45;

    CComTipPreview(int32_t small_size, int32_t large_size, bool hard, QWidget* parent);
    ~CComTipPreview() override;

    /// Sets the sizes and the kind (hard round or soft round) and makes the tips again.
    void SetSizes(int32_t small_size, int32_t large_size, bool hard);
    /// Shows another kind of tip; nothing when it is the shown one.
    void SetKind(int32_t kind);
    void SetSelected(bool selected);
    /// The rendered preview; null when the kind has no tip.
    const QImage& GetPreview() const { return preview_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void make_tips();
    void free_tips();
    /// Blends the tip of the kind between the window and window-text colours.
    void render();

    std::array<dDirectImage*, 3> tips_ = {}; ///< hard round, soft round, square
    QImage preview_;
    bool selected_ = false;
    int32_t small_size_ = 0;
    int32_t large_size_ = 0;
    bool hard_ = true;
    int32_t kind_ = kTipNone;
};

class CComPaintSizeWnd : public QScrollArea {
  public:
    static constexpr int kColumns = 6;
    static constexpr std::array<int32_t, 6> kSmallSizes = {1, 3, 7, 11, 15, 19};
    static constexpr std::array<int32_t, 6> kLargeSizes = {13, 23, 33, 43, 53, 63};

    explicit CComPaintSizeWnd(QWidget* parent = nullptr);

    /// Mode 0..4 (see the file comment); false when it is the current one. A lower-row
    /// selection moves up to the same column when the lower row is hidden.
    bool SetMode(int32_t mode);
    int32_t GetMode() const { return mode_; }
    /// The selected tip: its size (0 in mode 4), softness and roundness.
    int32_t GetSelectedSize(bool& soft, bool& round) const;
    /// Selects a cell; an index above 11 selects cell 2.
    void SelectCell(int32_t index);
    int32_t GetSelectedCell() const { return selected_; }
    CComTipPreview* GetCell(int32_t index) const { return cells_[size_t(index)]; }
    /// The cell under a point of the cells' area, visible cells only; -1 for none.
    int32_t CellAt(QPoint point) const;
    /// A click on the cells' area: takes the focus and selects the cell under it.
    void ClickAt(QPoint point);

  private:
    std::array<CComTipPreview*, 12> cells_ = {};
    int32_t selected_ = 2;
    int32_t mode_ = 0;
};
