/*
 * Offers the halftone patterns as a grid of buttons, each painted with a small copy of the picture
 * run through its pattern. The constructor backs up the picture, shrinks it once to button size
 * and renders the thumbnails from that copy. A left click or Space makes a button frame itself and
 * then call SelectPattern(), which unframes the earlier button and records the new pattern in
 * current_. Together these two steps keep a single button framed.
 */
#include "composer/effect_dialogs/com_ef_halftone_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "composer/dialogs/com_image_pane.h"
#include "composer/document/com_image.h"
#include "composer/document/resize_to_fit.h"
#include "composer/effect_dialogs/effect_dialog_layout.h"
#include "composer/effects/effect_factory.h"

namespace {

constexpr QSize kButtonSize{84, 84};

} // namespace

// The dialog is both the Qt parent, which deletes the button, and the target of choose(). Patterns
// count from 0 but the tooltip from 1, so pattern 0 reads "Pattern 1".
CComHalftonePatternButton::CComHalftonePatternButton(CComEfHalftoneDlg* dialog, int pattern)
    : QAbstractButton(dialog), dialog_(dialog), pattern_(pattern) {
    setFixedSize(kButtonSize);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QObject::tr("Pattern %1").arg(pattern + 1));
}

void CComHalftonePatternButton::SetImage(dDirectImage* image) {
    image_.reset(image);
    update();
}

void CComHalftonePatternButton::SetSelected(bool selected) {
    selected_ = selected;
    update();
}

// Frames this button itself, because SelectPattern() only clears the frame of the earlier one.
void CComHalftonePatternButton::choose() {
    SetSelected(true);
    dialog_->SelectPattern(pattern_);
}

void CComHalftonePatternButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setFocus();
        choose();
    }
    QAbstractButton::mousePressEvent(event);
}

void CComHalftonePatternButton::keyPressEvent(QKeyEvent* event) {
    // The choice is made when the key goes down, not on release. The base class still gets the
    // event, so other keys keep their usual effect.
    if (event->key() == Qt::Key_Space) choose();
    QAbstractButton::keyPressEvent(event);
}

void CComHalftonePatternButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (image_ && image_->width() > 0 && image_->height() > 0)
        painter.drawImage(QPoint(0, 0), DirectImageToPicture(*image_));
    if (selected_) {
        painter.setPen(QPen(QColor(255, 0, 0), 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 pixels wide paints 1 pixel on each side of its line. Moving the line in by 1
        // keeps the whole frame inside the button: at 84 pixels it covers 0 to 2 and 82 to 84.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The inset of 4 keeps the focus rectangle clear of the red frame, so both can be seen at
        // once.
        option.rect = rect().adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

CComEfHalftoneDlg::CComEfHalftoneDlg(QWidget* parent)
    : CComEffectOptions<kroEffectHalftone>(kroEffectHalftone{}, parent) {
    setWindowTitle(tr("Effect: Half Tone"));
    auto* group = new QGroupBox(tr("&Type"), this);
    auto* grid = new QGridLayout(group);
    for (int pattern = 0; pattern < kPatterns; ++pattern) {
        buttons_[pattern] = new CComHalftonePatternButton(this, pattern);
        // Fills rows of three: pattern 4 lands in row 1, column 1.
        grid->addWidget(buttons_[pattern], pattern / 3, pattern % 3);
    }
    auto* controls = new QGridLayout;
    controls->addWidget(group, 0, 0);
    LayOutEffectDialog(this, nullptr, nullptr, controls, MakeButtonRow());

    GetPaletteColors(current_.colour1, current_.colour2);
    // Override cursors stack in Qt, so this call needs its matching restoreOverrideCursor() below.
    // An early return added in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BackupObject();
    dDirectImagePtr small;
    // With no backup, small stays empty: the buttons get no thumbnails and none is framed, though
    // current_ keeps its default pattern.
    if (const CComImage* backup = GetBackup())
        small.reset(ResizeImageToFit(backup->GetImage(kShownImage), kButtonSize.width(),
                                     kButtonSize.height()));
    if (small) make_pattern_thumbnails(small.get());
    QApplication::restoreOverrideCursor();
    if (small) buttons_[current_.pattern]->SetSelected(true);
}

// Renders with an effect of its own, so that stepping through the patterns does not change the
// choice in current_. Each button takes over the image that apply() returns.
void CComEfHalftoneDlg::make_pattern_thumbnails(const dDirectImage* small) {
    kroEffectHalftone effect;
    GetPaletteColors(effect.colour1, effect.colour2);
    for (int pattern = 0; pattern < kPatterns; ++pattern) {
        effect.pattern = pattern;
        buttons_[pattern]->SetImage(effect.apply(small));
    }
}

void CComEfHalftoneDlg::SelectPattern(int pattern) {
    // Choosing the current pattern again must stop here, because the code below would remove the
    // frame that choose() has just set.
    if (pattern == current_.pattern) return;
    if (current_.pattern >= 0 && current_.pattern < kPatterns)
        buttons_[current_.pattern]->SetSelected(false);
    current_.pattern = pattern;
}
