/*
 * Lays out and paints one folder's entries as a grid that scrolls by whole rows. ShowFolder scans
 * the folder into a list of names and a list of thumbnail slots, matched by index. Painting asks
 * for the pictures of the visible cells; one not yet read is ordered from the loader, whose answer
 * fills its slot and causes a repaint. The selection is a rectangle in the viewport plus a path,
 * and both are dropped when the view scrolls, is resized or is laid out anew.
 */
#include "composer/contents/com_contents_wnd.h"

#include <algorithm>
#include <filesystem>

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include "composer/contents/contents_entries.h"
#include "composer/res/com_messages.h"
#include "composer/settings/com_preferences.h"
#include "platform/settings/settings_store.h"

namespace {

constexpr const char* kContentsSection = "Settings\\Contents Mgr";
constexpr const char* kCustomColorSection = "Settings\\Contents Mgr\\CustomColor";
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kIconSide = 32;

QColor fromColorRef(uint32_t color) {
    return QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF));
}

// Half the spare room goes on each side: a 32 by 32 icon in a square of 80 starts 24 in from the
// left and the top.
QRect centred(const QSize& size, const QRect& square) {
    return QRect(square.left() + (square.width() - size.width()) / 2,
                 square.top() + (square.height() - size.height()) / 2, size.width(), size.height());
}

} // namespace

// Members are built in the order the class declares them, so services_ is ready when loader_ takes
// read_picture from it. loader_ is declared last and is therefore destroyed first, before the
// members its callback uses.
CComContentsWnd::CComContentsWnd(QWidget* parent, ContentsServices services)
    : QAbstractScrollArea(parent), services_(std::move(services)),
      loader_(services_.read_picture, [this](size_t index, ContentsThumb thumb) {
          thumbnailRead(index, std::move(thumb));
      }) {
    setObjectName("ImagePane");
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // A bar that is always there keeps the viewport's width, and so the column count, from
    // depending on the number of entries.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    verticalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setPageStep(1);
    custom_colors_.fill(kWhite);
    LoadSettings();
    on_message(WM_COM_PALETTECHANGED, [this](platform::WPARAM, platform::LPARAM) {
        viewport()->update();
        return 0;
    });
}

CComContentsWnd::~CComContentsWnd() {
    SaveSettings();
}

// Only sets the members: the column and row counts still belong to the old cell size until
// relayout runs.
void CComContentsWnd::LoadSettings() {
    background_ = ReadAppRegistryDword(kContentsSection, "Background", kWhite, false);
    for (size_t i = 0; i < custom_colors_.size(); ++i)
        custom_colors_[i] =
            ReadAppRegistryDword(kCustomColorSection, "Color" + std::to_string(i), kWhite, false);
    const CComposerPreferences& preferences = ThePreferences();
    cell_size_ = CellSizeFromIndex(preferences.gallery_size);
    show_names_ = preferences.gallery_show_name != 0;
    show_status_ = preferences.gallery_show_status != 0;
}

// Covers the colours only; cell size, names and status go to ThePreferences when their commands
// change them.
void CComContentsWnd::SaveSettings() const {
    WriteAppRegistryDword(kContentsSection, "Background", background_);
    for (size_t i = 0; i < custom_colors_.size(); ++i)
        WriteAppRegistryDword(kCustomColorSection, "Color" + std::to_string(i), custom_colors_[i]);
}

ComContentsHost* CComContentsWnd::host() const {
    return dynamic_cast<ComContentsHost*>(parentWidget());
}

void CComContentsWnd::setStatus(const QString& text) const {
    if (ComContentsHost* page = host()) page->SetStatusText(text);
}

void CComContentsWnd::ShowFolder(const std::string& path, int capacity, int filter, int) {
    names_.clear();
    thumbnails_.clear();
    // An index means nothing in another folder, so the loader is told that a new visit begins.
    loader_.StartVisit();
    first_row_ = 0;
    sel_rect_ = QRect();
    selected_path_.clear();
    folder_ = path;
    // A closing slash would double the one entryPath adds: "/pics/" becomes "/pics". The length
    // test spares the root.
    if (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    if (capacity == 0 || folder_.empty()) {
        folder_.clear();
        // -1 stands for no folder, 0 for an empty one. With -1 there are no cells, and drops and
        // rereading do nothing.
        item_count_ = -1;
        resetView();
        return;
    }
    setStatus(tr("Searching Files..."));
    // The root keeps an empty folder text, so that its entries read "/name".
    const std::string scanned = folder_;
    if (folder_ == "/") folder_.clear();
    names_ = ScanContentsFolder(scanned, filter);
    item_count_ = int(names_.size());
    filter_kind_ = filter;
    thumbnails_.resize(names_.size());
    resetView();
    setStatus(QString::fromStdString(shownFolder()));
}

// relayout must come before updateScrollRange, which divides by the column count. first_row_ is
// set directly because setValue(0) triggers no scrolling when the bar is already at 0.
void CComContentsWnd::resetView() {
    relayout();
    first_row_ = 0;
    sel_rect_ = QRect();
    selected_path_.clear();
    updateScrollRange();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void CComContentsWnd::relayout() {
    const int pitch = cell_size_ + 15;
    const int width = viewport()->width();
    const int height = viewport()->height();
    // Rounding up and taking one off keeps the last column wholly inside: a width of 400 with
    // cells of 80 has a pitch of 95, 489 / 95 is 5, and 4 columns remain. There is at least one,
    // because other methods divide by columns_.
    columns_ = std::max(1, (width - 5 + pitch - 1) / pitch - 1);
    if (width <= 5) columns_ = 1;
    // Rounded up, so that a started row counts: with cells of 80, a height of 500 gives 619 / 120
    // = 5.
    visible_rows_ = std::max(0, (height + cell_size_ + 39) / (cell_size_ + 40));
}

void CComContentsWnd::updateScrollRange() {
    const int count = int(names_.size());
    // The bar counts rows: 10 entries in 4 columns make 13 / 4 = 3 rows and a range of 0 to 2. The
    // total is at least 1 and is set before the range, since a narrower range can move the bar and
    // call scrollContentsBy, which clamps by it.
    total_rows_ = count == 0 ? 1 : (count + columns_ - 1) / columns_;
    verticalScrollBar()->setRange(0, total_rows_ - 1);
    verticalScrollBar()->setPageStep(1);
}

// The row counts from the first visible one. With cells of 80, row 0, column 1 starts at x 105, y
// 10; the 35 between squares leaves room for the name.
QRect CComContentsWnd::cellRect(int row, int column) const {
    return QRect(5 + column * (cell_size_ + 15) + 5, 5 + row * (cell_size_ + 35) + 5, cell_size_,
                 cell_size_);
}

std::vector<QRect> CComContentsWnd::CellRects() const {
    std::vector<QRect> rects;
    if (item_count_ < 0 || size_t(item_count_) != names_.size()) return rects;
    for (int row = 0; row < visible_rows_; ++row)
        for (int column = 0; column < columns_; ++column) {
            const size_t index = size_t(first_row_ + row) * size_t(columns_) + size_t(column);
            if (index >= names_.size()) return rects;
            rects.push_back(cellRect(row, column));
        }
    return rects;
}

// CellRects has no gaps, so a place in it is the offset from the first visible entry. Points
// between squares or on a name give -1.
int CComContentsWnd::hitIndex(const QPoint& point) const {
    const std::vector<QRect> rects = CellRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point)) return first_row_ * columns_ + int(i);
    return -1;
}

// The index must be that of a visible cell, as hitIndex returns it; another would get a rectangle
// off the visible grid.
void CComContentsWnd::select(int index) {
    const int offset = index - first_row_ * columns_;
    sel_rect_ = cellRect(offset / columns_, offset % columns_);
    selected_path_ = entryPath(size_t(index));
    setStatus(QString::fromStdString(selected_path_));
    viewport()->update();
}

bool CComContentsWnd::SelectAt(const QPoint& point) {
    const int index = hitIndex(point);
    if (index < 0) return false;
    select(index);
    return true;
}

void CComContentsWnd::ClearSelection() {
    if (sel_rect_.isValid()) viewport()->update();
    sel_rect_ = QRect();
    selected_path_.clear();
    setStatus(QString::fromStdString(shownFolder()));
}

void CComContentsWnd::SyncDisplaySettings(const QWidget* source) {
    if (source == this) return;
    // Adopt the shared values without announcing them again: they came from the sender.
    const int index = ThePreferences().gallery_size;
    // The size is adopted only if its index maps to a side and back unchanged; a stored index that
    // does not is ignored.
    if (CellSizeFromIndex(index) != cell_size_ &&
        IndexFromCellSize(CellSizeFromIndex(index)) == index) {
        cell_size_ = CellSizeFromIndex(index);
        resetView();
    }
    // Cells are spaced for names whether these are shown or not, so a repaint is enough.
    if (show_names_ != (ThePreferences().gallery_show_name != 0)) {
        show_names_ = !show_names_;
        viewport()->update();
    }
}

// The pointer leads into the cache and must not be kept: showing a folder empties the slots. A
// slot that has its answer is used, a pending one is left to finish, and only an untouched one
// starts a read.
const QImage* CComContentsWnd::Thumbnail(size_t index) {
    if (index >= names_.size()) return nullptr;
    if (thumbnails_.size() != names_.size()) thumbnails_.resize(names_.size());
    ThumbSlot& slot = thumbnails_[index];
    if (slot.thumb) return slot.thumb->picture.isNull() ? nullptr : &slot.thumb->picture;
    if (slot.pending) return nullptr;
    std::string path = AppletPicture(shownFolder(), names_[index]);
    if (path.empty() && IsImageFile(names_[index])) path = entryPath(index);
    if (path.empty()) return nullptr;
    // A folder of large photos decodes for seconds: the window goes on answering meanwhile
    // and draws the picture when it comes.
    slot.pending = true;
    // The slot is marked pending before this call because thumbnailRead drops an answer whose slot
    // is not.
    loader_.Load(index, path);
    return nullptr;
}

void CComContentsWnd::thumbnailRead(size_t index, ContentsThumb thumb) {
    if (index >= thumbnails_.size() || !thumbnails_[index].pending) return;
    // A file that cannot be read keeps its empty picture until the folder is shown again:
    // reading it at every paint would load the machine each time.
    thumbnails_[index] = ThumbSlot{false, std::move(thumb)};
    viewport()->update();
}

bool CComContentsWnd::IsThumbnailPending(size_t index) const {
    return index < thumbnails_.size() && thumbnails_[index].pending;
}

// The first name that matches without regard to case decides. A picture still under way counts as
// missing; a name that is not listed does not.
bool CComContentsWnd::IsThumbnailMissing(const std::string& name) const {
    const QString wanted = QString::fromStdString(name);
    for (size_t i = 0; i < names_.size(); ++i)
        if (QString::fromStdString(names_[i]).compare(wanted, Qt::CaseInsensitive) == 0)
            return i >= thumbnails_.size() || !thumbnails_[i].thumb ||
                   thumbnails_[i].thumb->picture.isNull();
    return false;
}

QString CComContentsWnd::ToolTipFor(size_t index) {
    if (index >= names_.size()) return {};
    const std::string& name = names_[index];
    QString status;
    bool with_size = true;
    if (!AppletPicture(shownFolder(), name).empty()) {
        // Called only to start the read; the tip does not use the picture.
        Thumbnail(index);
        status = tr(" (Java applet) ");
        with_size = false;
    } else if (IsImageFile(name)) {
        // A picture still under way has no size yet, nor has it failed.
        if (Thumbnail(index))
            status = tr(" Image Size: %1x%2,")
                         .arg(thumbnails_[index].thumb->width)
                         .arg(thumbnails_[index].thumb->height);
        else if (!IsThumbnailPending(index))
            status = tr(" (Cannot open the image)");
    }
    QString text = QString::fromStdString(name) + " " + status;
    std::error_code ec;
    const auto size = std::filesystem::file_size(entryPath(index), ec);
    if (with_size && !ec) text += QString::fromStdString(FileSizeText(size));
    return text;
}

// The last four characters go first, then one at a time until the rest fits: "sunset.png" becomes
// "sunset...", then "sunse...". If nothing fits, the dots stand alone.
QString CComContentsWnd::elideName(const QString& name, const QFontMetrics& metrics) const {
    QString base = name.size() > 4 ? name.left(name.size() - 4) : name;
    while (!base.isEmpty() && metrics.horizontalAdvance(base + "...") >= cell_size_)
        base.chop(1);
    return base + "...";
}

void CComContentsWnd::drawPicture(QPainter& painter, const QRect& square, size_t index) {
    if (const QImage* picture = Thumbnail(index)) {
        QSize size = picture->size();
        // Larger pictures shrink, 200 by 100 becoming 80 by 40 in a square of 80; smaller ones
        // keep their size.
        if (size.width() > square.width() || size.height() > square.height())
            size.scale(square.size(), Qt::KeepAspectRatio);
        painter.drawImage(centred(size, square), *picture);
    } else if (IsThumbnailPending(index)) {
        // An empty square until the picture comes; the warning waits for a failed read.
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(square.adjusted(0, 0, -1, -1));
    } else {
        style()
            ->standardIcon(QStyle::SP_MessageBoxWarning)
            .paint(&painter, centred(QSize(kIconSide, kIconSide), square));
    }
}

void CComContentsWnd::drawCell(QPainter& painter, const QRect& square, size_t index) {
    const std::string& name = names_[index];
    if (IsImageFile(name) || !AppletPicture(shownFolder(), name).empty()) {
        drawPicture(painter, square, index);
    } else {
        static QFileIconProvider icons;
        icons.icon(QFileInfo(QString::fromStdString(entryPath(index))))
            .paint(&painter, centred(QSize(kIconSide, kIconSide), square));
    }
    if (!show_names_) return;
    const QFontMetrics metrics(font());
    QString text = QString::fromStdString(name);
    if (metrics.horizontalAdvance(text) > cell_size_) text = elideName(text, metrics);
    // The strip is 20 narrower than the cell, while a name may be as wide as the cell;
    // TextDontClip lets it run over both ends.
    const QRect strip(QPoint(square.left() + 10, square.bottom() + 1 + 5),
                      QPoint(square.right() - 10, square.bottom() + 20));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(strip, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text);
}

void CComContentsWnd::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), fromColorRef(background_));
    const std::vector<QRect> rects = CellRects();
    for (size_t i = 0; i < rects.size(); ++i)
        drawCell(painter, rects[i], size_t(first_row_ * columns_) + i);
    if (!sel_rect_.isValid()) return;
    QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Three outlines, one on the square's edge and two around it. The -1 is needed because
    // drawRect with a pen 1 wide covers one pixel more than the rectangle's width and height.
    for (int grow = 0; grow < 3; ++grow)
        painter.drawRect(sel_rect_.adjusted(-grow, -grow, grow - 1, grow - 1));
}

void CComContentsWnd::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    ClearSelection();
    resetView();
}

// The selected rectangle is fixed in the viewport and would mark another entry after scrolling, so
// it is dropped. The deltas are not used: the bar's value is itself the first row.
void CComContentsWnd::scrollContentsBy(int, int) {
    ClearSelection();
    first_row_ = std::clamp(verticalScrollBar()->value(), 0, total_rows_ - 1);
    viewport()->update();
}

bool CComContentsWnd::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = right_down_ ? -1 : hitIndex(help->pos());
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The tip is tied to the cell's rectangle, so that it goes away when the pointer
            // leaves the cell.
            const int offset = index - first_row_ * columns_;
            QToolTip::showText(help->globalPos(), ToolTipFor(size_t(index)), viewport(),
                               cellRect(offset / columns_, offset % columns_));
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
