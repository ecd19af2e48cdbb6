#pragma once
// A grid of colour cells: the 216 web-safe colours, 36 columns by 6 rows, and below them a
// row of ten user colours kept in a settings section ("Color0" .. "Color9"). A click on a
// cell tells the owner (WM_COM_SETCOLOR: the colour, lParam 1 when Alt was held); the
// arrow keys move the selection and tell the owner the same way.

#include <QColor>
#include <QWidget>

#include <cstdint>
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

    /// Builds the cells and reads the user colours of `section`.
    CComColorView(platform::MessageTarget* owner, const std::string& section,
                  QWidget* parent = nullptr);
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

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void build_cells();
    void select(int index, bool tell, bool alt);
    int key_target(int key) const;

    platform::MessageTarget* owner_;
    std::string section_;
    std::vector<CComColorCell> cells_;
    int selected_ = -1;
};
