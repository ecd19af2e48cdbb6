#pragma once
// A palette shown as a square grid of colour cells: n × n cells with n the smallest whole
// square root that holds every entry, centred in the widget. A click, double-click or
// hover reports the entry under the pointer (-1 for none) to the owner; a read-only grid
// shows plain cells without selection and reports nothing.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class dColormap;

class CAnmPaletteGrid : public QWidget {
  public:
    explicit CAnmPaletteGrid(QWidget* parent = nullptr);

    /// Takes the colormap's colours; the selection stays as it is.
    void SetColormap(const dColormap& colormap);
    /// Writes the grid's colours into `colormap` (resized to the grid's count) as usable
    /// entries with their index as id; returns the colormap's entry count.
    int ToColormap(dColormap& colormap) const;
    /// Inserts a colour (0x00BBGGRR) before `index`, or appends it when `index` is out of
    /// 0..count; the new entry's index.
    int InsertColor(int index, uint32_t colour);
    /// Removes the selected entry; the selection moves to the new last entry when it fell
    /// beyond it. The new count.
    int DeleteSelected();
    void SetSelection(int index);
    int GetSelection() const { return m_selected; }
    int GetCount() const { return int(m_colors.size()); }
    /// The colour of an entry as 0xRRGGBB00.
    uint32_t GetColor(int index) const { return m_colors[size_t(index)]; }
    void SetColor(int index, uint32_t rgb00);
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    /// The cell of entry i at the current size; empty outside the n × n cells.
    QRect GetCellRect(int i) const;
    /// The entry whose cell holds the point; -1 when none does.
    int HitTest(QPoint point) const;

    std::function<void(int index)> onClick;
    std::function<void(int index)> onDoubleClick;
    std::function<void(int index)> onHover;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    /// Cells per row and column for the current count.
    int side() const;

    std::vector<uint32_t> m_colors;
    int m_selected = -1;
    bool m_readOnly = false;
};

/// 0x00BBGGRR to the grid's 0xRRGGBB00 and back.
uint32_t ColorRefToGrid(uint32_t colour);
uint32_t GridToColorRef(uint32_t rgb00);
