/*
 * Keeps one vector of cells, the 216 fixed colours followed by the ten user cells, and paints,
 * hit-tests, selects and stores from it. User cell u has index 216 + u, and -1 stands for no cell.
 * Mouse and key handlers turn an event into an index and pass it to select(), which moves the
 * highlight and messages the owner only when asked to. User colours are read while the cells are
 * built and written back by SaveUserColors, which the destructor calls.
 */
#include "composer/widgets/com_color_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "composer/gallery/gallery_drag.h"
#include "composer/res/com_messages.h"
#include "platform/messages/message_bus.h"
#include "platform/settings/settings_store.h"

namespace {

constexpr const char* kMoreColorsTip = "To add more color, press [Other Colors...].";

// Reading, writing and deleting share this name, so a user cell finds its own value again; cell 3
// uses "Color3".
std::string user_value_name(int k) {
    return "Color" + std::to_string(k);
}

} // namespace

// columns_ is computed from rows_, so rows_ must stay declared before it in the class: 216 / 6
// gives 36 columns, 216 / 36 gives 6.
CComColorView::CComColorView(platform::MessageTarget* owner, const std::string& section,
                             QWidget* parent, Layout layout)
    : QWidget(parent), owner_(owner), section_(section), layout_(layout),
      rows_(layout == kLayoutDrag ? kColumns : kRows), columns_(kWebColors / rows_) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and the tooltip would not follow
    // the pointer.
    setMouseTracking(true);
    build_cells();
    // The gallery's grid is centred with margins of at least 10 and scrolls below that.
    if (layout_ == kLayoutDrag) setMinimumSize(GetContentSize() + QSize(21, 21));
}

CComColorView::~CComColorView() {
    SaveUserColors();
}

// Appends the fixed colours first and the user cells after them; the index arithmetic elsewhere
// depends on that order.
void CComColorView::build_cells() {
    const int levels[] = {255, 204, 153, 102, 51, 0};
    int k = 0;
    for (int r : levels)
        for (int g : levels)
            for (int b : levels) {
                // Blue changes fastest and red slowest, so k = 36 * red step + 6 * green step +
                // blue step. RGB(204, 255, 153) has steps 1, 0, 2 and gets k = 38: row 1, column 2
                // with 36 columns, or row 6, column 2 with 6.
                CComColorCell cell;
                cell.color = RGB(r, g, b);
                cell.row = k / columns_;
                cell.column = k % columns_;
                cells_.push_back(cell);
                ++k;
            }
    // Free user cells carry the palette's base colour, so they look empty although they hold a
    // value.
    const COLORREF window = FromQColor(QApplication::palette().color(QPalette::Base));
    const std::vector<std::string> stored = EnumAppRegistryValues(section_);
    for (int u = 0; u < kUserColors; ++u) {
        CComColorCell cell;
        cell.user = true;
        cell.color = window;
        cell.row = rows_ + 1;
        // User cells run right to left: cell 0 is in column 9 and cell 9 in column 0.
        cell.column = 9 - u;
        const std::string name = user_value_name(u);
        // The presence of the value marks a cell as used, so a stored colour equal to the base
        // colour still counts.
        if (std::find(stored.begin(), stored.end(), name) != stored.end()) {
            cell.color = ReadAppRegistryDword(section_, name, window, false) & 0xFFFFFF;
            cell.in_use = true;
        }
        cells_.push_back(cell);
    }
    place_cells(3, 3);
}

void CComColorView::place_cells(int x, int y) {
    for (CComColorCell& cell : cells_) {
        // The user row sits 3 pixels below the last row of the grid.
        const int top = cell.user ? y + kCellSize * rows_ + 3 : y + kCellSize * cell.row;
        cell.rect = QRect(x + kCellSize * cell.column, top, kCellSize, kCellSize);
    }
}

QSize CComColorView::GetContentSize() const {
    return QSize(std::max(columns_, kUserColors) * kCellSize + 6, (rows_ + 1) * kCellSize + 12);
}

void CComColorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (layout_ != kLayoutDrag) return;
    const QSize content = GetContentSize();
    // Half the spare space goes on each side: a width of 300 with content of 146 puts the grid at
    // x = 77.
    place_cells(std::max(10, (width() - content.width()) / 2),
                std::max(10, (height() - content.height()) / 2));
    update();
}

// Deleting the value of a free cell matters as much as writing the used ones; otherwise a deleted
// colour would return when the cells are next built.
void CComColorView::SaveUserColors() const {
    for (int u = kUserColors - 1; u >= 0; --u) {
        const CComColorCell& cell = cells_[size_t(kWebColors + u)];
        if (cell.in_use)
            WriteAppRegistryDword(section_, user_value_name(u), cell.color);
        else
            DeleteAppRegistryValue(section_, user_value_name(u));
    }
}

QSize CComColorView::sizeHint() const {
    return layout_ == kLayoutDrag ? minimumSize() : GetContentSize();
}

bool CComColorView::GetSelectedColor(COLORREF& out) const {
    // On failure out keeps the caller's value.
    if (selected_ < 0 || selected_ >= int(cells_.size())) return false;
    out = cells_[size_t(selected_)].color;
    return true;
}

// Takes a valid index, or -1 to clear the selection, which is never reported. The message goes
// last, so a handler that asks for the selection already gets the new one.
void CComColorView::select(int index, bool tell, bool alt) {
    if (selected_ >= 0) cells_[size_t(selected_)].selected = false;
    selected_ = index;
    if (index >= 0) cells_[size_t(index)].selected = true;
    update();
    if (tell && index >= 0)
        platform::SendMessage(owner_, WM_COM_SETCOLOR, cells_[size_t(index)].color, alt ? 1 : 0);
}

// Does not look for an equal colour first, so adding one twice fills two cells. The owner is not
// told.
void CComColorView::AddUserColor(COLORREF color) {
    // Fills from the leftmost cell (user cell 9); when every cell is used, the rightmost
    // one (user cell 0) takes the new colour.
    int target = kWebColors;
    for (int u = kUserColors - 1; u >= 0; --u)
        if (!cells_[size_t(kWebColors + u)].in_use) {
            target = kWebColors + u;
            break;
        }
    cells_[size_t(target)].color = color & 0xFFFFFF;
    cells_[size_t(target)].in_use = true;
    select(target, false, false);
}

void CComColorView::DeleteUserColor(int user_index) {
    if (user_index < 0 || user_index >= kUserColors) return;
    const int index = kWebColors + user_index;
    CComColorCell& cell = cells_[size_t(index)];
    cell.in_use = false;
    // Back to the base colour, since painting does not check whether a cell is in use.
    cell.color = FromQColor(QApplication::palette().color(QPalette::Base));
    if (selected_ == index) select(-1, false, false);
    update();
}

// The first match wins, so a colour present in both parts selects the fixed cell. A colour found
// nowhere clears the selection.
void CComColorView::SelectColor(COLORREF color) {
    for (size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].HasColor() && cells_[i].color == color) {
            select(int(i), false, false);
            return;
        }
    select(-1, false, false);
}

int CComColorView::CellAt(const QPoint& point) const {
    for (size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].HasColor() && cells_[i].rect.contains(point)) return int(i);
    return -1;
}

void CComColorView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (const CComColorCell& cell : cells_) {
        if (!cell.rect.adjusted(0, 0, 1, 1).intersects(event->rect())) continue;
        // The full cell is filled first and the colour is laid over it one pixel smaller on each
        // side, leaving a border that is white for the selected cell and grey for the others.
        painter.fillRect(cell.rect, cell.selected ? QColor(255, 255, 255) : QColor(200, 200, 200));
        painter.fillRect(cell.rect.adjusted(1, 1, -1, -1), ToQColor(cell.color));
    }
}

void CComColorView::mousePressEvent(QMouseEvent* event) {
    if (layout_ == kLayoutDrag) {
        if (!hasFocus()) setFocus(Qt::MouseFocusReason);
        const int index =
            event->button() == Qt::LeftButton ? CellAt(event->position().toPoint()) : -1;
        if (index >= 0) {
            select(index, false, false);
            // repaint() draws at once, where update() would wait for the event loop, so the
            // selection is visible before the drag starts.
            repaint();
            ComStartDrag(this, MakeColorDropData(cells_[size_t(index)].color));
        }
    } else if (event->button() == Qt::LeftButton) {
        const int index = CellAt(event->position().toPoint());
        if (index >= 0) select(index, true, event->modifiers() & Qt::AltModifier);
        // Sent for a left press anywhere in the view, even between cells, and after the colour
        // message if there is one.
        platform::SendMessage(owner_, WM_COM_ITEMFOCUS, 1, 1);
    }
    QWidget::mousePressEvent(event);
}

void CComColorView::mouseDoubleClickEvent(QMouseEvent* event) {
    // In the gallery the first click of the two dragged the colour out; the second one
    // places it, as a double click places a template.
    if (layout_ != kLayoutDrag) {
        // Qt's default handler calls mousePressEvent, so a quick second click here counts as
        // another press.
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const int index = event->button() == Qt::LeftButton ? CellAt(event->position().toPoint()) : -1;
    if (index < 0) return;
    select(index, false, false);
    if (place_) place_(cells_[size_t(index)].color);
}

void CComColorView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // Searches the rectangles directly because CellAt skips free user cells, and those need the
    // hint about adding colours.
    for (const CComColorCell& cell : cells_) {
        if (!cell.rect.contains(point)) continue;
        const QColor c = ToQColor(cell.color);
        setToolTip(cell.HasColor()
                       ? QString::asprintf("R:%3d  G:%3d  B:%3d", c.red(), c.green(), c.blue())
                       : tr(kMoreColorsTip));
        return;
    }
    setToolTip(QString());
}

// Returns the index a key leads to, or -1 to stay put. The steps assume 36 columns, which holds
// because keyPressEvent turns the gallery's layout away first.
int CComColorView::key_target(int key) const {
    if (selected_ < 0) return key == Qt::Key_End ? -1 : 0;
    const CComColorCell& from = cells_[size_t(selected_)];
    // Inverts the right-to-left order: column 0 gives 225 (user cell 9), column 9 gives 216.
    auto user_at = [](int column) { return kWebColors + 9 - column; };
    switch (key) {
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        // Finds the rightmost used user cell; with none in use, End goes to the last fixed colour.
        for (int column = 9; column >= 0; --column)
            if (cells_[size_t(user_at(column))].in_use) return user_at(column);
        return kWebColors - 1;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = key == Qt::Key_Left ? -1 : 1;
        if (!from.user) {
            const int column = from.column + step;
            // Left and Right stop at the row's ends instead of wrapping: from column 35, Right
            // gives 36 and so -1.
            return column >= 0 && column < kColumns ? selected_ + step : -1;
        }
        // Free user cells are stepped over, so the selection lands on the next used one in that
        // direction.
        for (int column = from.column + step; column >= 0 && column <= 9; column += step)
            if (cells_[size_t(user_at(column))].in_use) return user_at(column);
        return -1;
    }
    case Qt::Key_Up:
        // Enters the last fixed row in the same column: user column 3 leads to 5 * 36 + 3 = 183.
        if (from.user) return (kRows - 1) * kColumns + from.column;
        return from.row > 0 ? selected_ - kColumns : -1;
    case Qt::Key_Down:
        if (from.user) return -1;
        if (from.row < kRows - 1) return selected_ + kColumns;
        // Only the first ten columns have a user cell beneath them. From 183, Down reaches 222 if
        // that cell is in use, else stays.
        return from.column <= 9 && cells_[size_t(user_at(from.column))].in_use
                   ? user_at(from.column)
                   : -1;
    default:
        return -1;
    }
}

void CComColorView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool navigation = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                            key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End;
    // Only the owner's layout moves by keys; the gallery's drags with the mouse alone.
    if (layout_ == kLayoutDrag || !navigation) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With nothing selected, any navigation key but End starts at cell 0; End gives -1 and does
    // nothing. A key without a target is still consumed.
    const int target = selected_ < 0 && key != Qt::Key_End ? 0 : key_target(key);
    if (target >= 0) select(target, true, false);
}

void CComColorView::contextMenuEvent(QContextMenuEvent* event) {
    for (int u = 0; u < kUserColors; ++u) {
        const CComColorCell& cell = cells_[size_t(kWebColors + u)];
        // Tests the rectangle itself so that a free cell also opens the menu, with its entry
        // disabled.
        if (!cell.rect.contains(event->pos())) continue;
        QMenu menu(this);
        QAction* remove = menu.addAction(tr("&Delete User Color"));
        remove->setEnabled(cell.in_use);
        // exec() returns null when the menu is dismissed, which matches no action.
        if (menu.exec(event->globalPos()) == remove) DeleteUserColor(u);
        return;
    }
}
