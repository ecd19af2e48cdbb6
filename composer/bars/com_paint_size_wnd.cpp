/*
 * Shows two rows of brush sizes to choose from and reports the chosen one as a size with soft and
 * round flags. A CComTipPreview makes its tip images when its sizes are set and blends the current
 * kind into preview_, which paintEvent draws. Clicks pass through the previews to CellArea, which
 * hands them to ClickAt and so to SelectCell. SetMode decides which rows show and with which kind
 * of tip, and GetSelectedSize reads the selection by that same mode, so the two must agree.
 */
#include "composer/bars/com_paint_size_wnd.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "composer/paint/brush_tips.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"

namespace {

/// A palette colour as 0x00BBGGRR.
uint32_t colour_ref(const QColor& colour) {
    // Red sits in the lowest byte: (255, 128, 0) gives 0x000080FF.
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

/// The area that holds the cells; its clicks select them.
class CellArea : public QWidget {
  public:
    explicit CellArea(CComPaintSizeWnd* owner) : owner_(owner) {}

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        owner_->setFocus();
        if (event->button() == Qt::LeftButton) owner_->ClickAt(event->position().toPoint());
    }

  private:
    CComPaintSizeWnd* owner_;
};

} // namespace

CComTipPreview::CComTipPreview(int32_t small_size, int32_t large_size, bool hard, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(kCell, kCell);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    SetSizes(small_size, large_size, hard);
}

CComTipPreview::~CComTipPreview() {
    free_tips();
}

void CComTipPreview::free_tips() {
    for (dDirectImage*& tip : tips_) {
        if (tip) dDestroyDirectImage(tip);
        // A cleared slot is skipped by a later call, so remaking the tips and then destroying the
        // preview frees each image once.
        tip = nullptr;
    }
}

void CComTipPreview::SetSizes(int32_t small_size, int32_t large_size, bool hard) {
    small_size_ = small_size;
    large_size_ = large_size;
    hard_ = hard;
    kind_ = hard ? kTipHardRound : kTipSoftRound;
    make_tips();
    render();
}

void CComTipPreview::make_tips() {
    free_tips();
    const uint32_t text = colour_ref(palette().color(QPalette::WindowText));
    // A cell gets only one of the two round tips; asking it for the other kind finds a null slot,
    // which render turns into an empty preview.
    if (hard_)
        tips_[0] = MakeHardRoundTip(text, 255, kCell, small_size_);
    else
        tips_[1] = MakeSoftRoundTipIn(text, 255, kCell, large_size_);
    // Both rows get the square tip in the small size, which is also what GetSelectedSize reports
    // for a square.
    tips_[2] = MakeSquareTip(text, 255, kCell, small_size_);
}

void CComTipPreview::SetKind(int32_t kind) {
    if (kind == kind_) return;
    kind_ = kind;
    render();
    update();
}

void CComTipPreview::SetSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

void CComTipPreview::render() {
    const dDirectImage* tip =
        kind_ >= kTipHardRound && kind_ <= kTipSquare ? tips_[size_t(kind_ - 1)] : nullptr;
    if (!tip) {
        preview_ = QImage();
        return;
    }
    const QColor window = palette().color(QPalette::Window);
    const QColor text = palette().color(QPalette::WindowText);
    const auto blend = [](int a, int back, int front) {
        // Squaring the alpha thins the soft edge: a = 128 gives g = 64, and a text value of 0 over
        // a window value of 240 then gives 180. The added 255 keeps the ends exact, so alpha 0
        // yields the window colour and 255 the text colour.
        const int g = (a * a + 255) >> 8;
        return ((255 - g) * back + g * front + 255) >> 8;
    };
    QImage image(tip->width(), tip->height(), QImage::Format_RGB32);
    for (int32_t y = 0; y < tip->height(); ++y) {
        const uint32_t* from = tip->pixels(y);
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < tip->width(); ++x) {
            const int a = int(from[x] >> 24);
            to[x] = qRgb(blend(a, window.red(), text.red()), blend(a, window.green(), text.green()),
                         blend(a, window.blue(), text.blue()));
        }
    }
    preview_ = image;
}

void CComTipPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (preview_.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawImage(QPoint(0, 0), preview_);
    if (selected_) {
        painter.setPen(QPen(QColor(255, 0, 0), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // A 2-pixel frame inside the rectangle inset by 2 on every side.
        painter.drawRect(QRectF(3, 3, width() - 6, height() - 6));
    }
}

void CComTipPreview::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The tips stay as they are: render reads only their alpha and takes both colours from the
        // new palette.
        render();
        update();
    }
}

CComPaintSizeWnd::CComPaintSizeWnd(QWidget* parent) : QScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    auto* area = new CellArea(this);
    area->setFixedSize(kColumns * CComTipPreview::kCell, 2 * CComTipPreview::kCell);
    for (int i = 0; i < kColumns; ++i) {
        cells_[size_t(i)] =
            new CComTipPreview(kSmallSizes[size_t(i)], kLargeSizes[size_t(i)], true, area);
        cells_[size_t(i)]->move(CComTipPreview::kCell * i, 0);
        // The lower row starts at index 6, which must equal kColumns, the offset SetMode and
        // GetSelectedSize use.
        cells_[size_t(i + 6)] =
            new CComTipPreview(kSmallSizes[size_t(i)], kLargeSizes[size_t(i)], false, area);
        cells_[size_t(i + 6)]->move(CComTipPreview::kCell * i, CComTipPreview::kCell);
    }
    setWidget(area);
    // SelectCell returns early for the cell already selected, so the first one is marked here
    // directly.
    cells_[size_t(selected_)]->SetSelected(true);
}

int32_t CComPaintSizeWnd::CellAt(QPoint point) const {
    for (int i = 0; i < kColumns; ++i)
        for (int index : {i, i + 6}) {
            const CComTipPreview* cell = cells_[size_t(index)];
            // Visibility is asked relative to the area, so rows hidden by SetMode are skipped even
            // while the window itself is not shown.
            if (cell->isVisibleTo(widget()) && cell->geometry().contains(point)) return index;
        }
    return -1;
}

void CComPaintSizeWnd::ClickAt(QPoint point) {
    const int32_t index = CellAt(point);
    if (index >= 0) SelectCell(index);
}

void CComPaintSizeWnd::SelectCell(int32_t index) {
    // Anything outside 0 to 11 falls back to the third cell of the upper row.
    if (index < 0 || index > 11) index = 2;
    if (index == selected_) return;
    cells_[size_t(selected_)]->SetSelected(false);
    cells_[size_t(index)]->SetSelected(true);
    selected_ = index;
}

bool CComPaintSizeWnd::SetMode(int32_t mode) {
    if (mode == mode_ || mode < 0 || mode > 4) return false;
    const bool upper = mode != 4;
    const bool lower = mode <= 1;
    // A selection in the lower row moves up in its column before that row is hidden: cell 8
    // becomes cell 2.
    if (!lower && selected_ >= kColumns) SelectCell(selected_ - kColumns);
    for (int i = 0; i < kColumns; ++i) {
        CComTipPreview* top = cells_[size_t(i)];
        CComTipPreview* bottom = cells_[size_t(i + kColumns)];
        top->setVisible(upper);
        bottom->setVisible(lower);
        if (mode <= 2) top->SetKind(kTipHardRound);
        if (mode == 3) top->SetKind(kTipSquare);
        if (mode == 0) bottom->SetKind(kTipSoftRound);
        if (mode == 1) bottom->SetKind(kTipSquare);
    }
    const int rows = lower ? 2 : upper ? 1 : 0;
    widget()->setFixedSize(upper ? kColumns * CComTipPreview::kCell : 0,
                           rows * CComTipPreview::kCell);
    mode_ = mode;
    return true;
}

int32_t CComPaintSizeWnd::GetSelectedSize(bool& soft, bool& round) const {
    soft = false;
    round = true;
    // Cell 8 is column 2 of the lower row: mode 0 returns kLargeSizes[2] as soft, mode 1
    // kSmallSizes[2] as not round.
    const auto column = size_t(selected_ % kColumns);
    const bool lower_row = selected_ >= kColumns;
    switch (mode_) {
    case 0:
        if (!lower_row) return kSmallSizes[column];
        soft = true;
        return kLargeSizes[column];
    case 1:
        if (lower_row) round = false;
        return kSmallSizes[column];
    case 2:
        return kSmallSizes[column];
    case 3:
        round = false;
        return kSmallSizes[column];
    default:
        return 0;
    }
}
