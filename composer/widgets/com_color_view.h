#pragma once
// A grid of colour cells: the 216 web-safe colours and below them a row of ten user colours
// kept in a settings section ("Color0" .. "Color9"). Two layouts: the owner's (36 columns
// by 6 rows), where a click on a cell tells the owner (WM_COM_SETCOLOR: the colour, lParam
// 1 when Alt was held) and the arrow keys move the selection and tell the owner the same
// way; and the gallery's (6 columns by 36 rows), where a click drags the colour out in the
// colour drop format, a double click hands the colour to the place handler, and the grid is
// centred in the window.

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class MessageTarget;
}

/// Colours as the settings store them: 0x00BBGGRR.
using COLORREF = uint32_t;
inline constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}
inline QColor ToQColor(COLORREF c) {
    return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}
inline COLORREF FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

struct CComColorCell {
    COLORREF color = 0;
    QRect rect;
    bool selected = false;
    bool user = false;   ///< one of the ten user cells
    bool in_use = false; ///< a user cell that holds a colour
    int row = 0;
    int column = 0;
    bool HasColor() const { return !user || in_use; }
};

class CComColorView : public QWidget {
  public:
    static constexpr int kCellSize = 14;
    static constexpr int kColumns = 36;
    static constexpr int kRows = 6;
    static constexpr int kWebColors = 216;
    static constexpr int kUserColors = 10;
    enum Layout : int { kLayoutOwner = 0, kLayoutDrag = 1 };

    /// Builds the cells and reads the user colours of `section`.
    CComColorView(platform::MessageTarget* owner, const std::string& section,
                  QWidget* parent = nullptr, Layout layout = kLayoutOwner);
    /// Writes the user colours back.
    ~CComColorView() override;

    /// The selected cell's colour; false when none is selected.
    bool GetSelectedColor(COLORREF& out) const;
    /// Puts the colour into the leftmost free user cell; with all ten in use, the rightmost
    /// one is replaced. The receiving cell becomes the selection.
    void AddUserColor(COLORREF color);
    /// Frees a user cell (0..9); a free or unknown cell is left alone.
    void DeleteUserColor(int user_index);
    void SelectColor(COLORREF color);
    /// The index of the cell at a point, skipping free user cells; -1 for none.
    int CellAt(const QPoint& point) const;
    const std::vector<CComColorCell>& Cells() const { return cells_; }
    int GetSelectedIndex() const { return selected_; }
    void SaveUserColors() const;

    QSize sizeHint() const override;
    /// The grid with its user row and margins of 3: 510 x 110 or 146 x 530.
    QSize GetContentSize() const;
    Layout GetLayout() const { return layout_; }
    /// What a double click on a colour of the gallery's layout does with the colour.
    void SetPlaceHandler(std::function<void(COLORREF)> handler) { place_ = std::move(handler); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void build_cells();
    /// Places every cell with its grid's top-left corner at (x, y).
    void place_cells(int x, int y);
    void select(int index, bool tell, bool alt);
    int key_target(int key) const;

    platform::MessageTarget* owner_;
    std::string section_;
    Layout layout_;
    int rows_;
    int columns_;
    std::vector<CComColorCell> cells_;
    int selected_ = -1;
    std::function<void(COLORREF)> place_;
};
