/*
 * Builds the template pages from widgets placed by hand, without Qt layouts. Each page's
 * constructor calls build() first, which loads the templates and creates the label, combo and
 * view, then adds its own controls and fills in the hints. A pick in the combo goes through
 * OnGroupChange() to the virtual show_category(), and a resize goes through resizeEvent() to the
 * virtual layout_body(). The background page's layout depends on category_, so that field is
 * updated before show_category() runs.
 */
#include "composer/gallery/gallery_pages.h"

#include <algorithm>

#include <QColorDialog>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "composer/gallery/gallery_view.h"

namespace {

// Sizes the label once from its text plus 5 pixels each way; the page layouts read this size and
// only move the label.
QLabel* make_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    const QSize extent = label->fontMetrics().size(Qt::TextSingleLine, text);
    label->resize(extent.width() + 5, extent.height() + 5);
    return label;
}

} // namespace

CComTemplatePage::CComTemplatePage(QString hint, QWidget* parent)
    : QWidget(parent), hint_(std::move(hint)) {}

void CComTemplatePage::build(const std::function<void(QComboBox*)>& load, int category,
                             int initial_group) {
    label_ = make_label(tr("Group:"), this);
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("GroupCombo"));
    // Filling the combo and selecting entry 0 happen before the signal is connected, so neither
    // calls OnGroupChange() while view_ is still null; category_ is set by hand instead.
    load(combo_);
    combo_->setCurrentIndex(0);
    category_ = category;
    view_ = new CComGalleryView(&items_, initial_group, this);
    view_->setObjectName(QStringLiteral("Gallery View"));
    view_->setFrameShape(QFrame::Box);
    connect(combo_, &QComboBox::currentIndexChanged, this, [this] { OnGroupChange(); });
}

// Reaches only the children that exist now, at any depth, so constructors call it after making
// their last control.
void CComTemplatePage::set_hints() {
    setStatusTip(hint_);
    for (QWidget* child : findChildren<QWidget*>())
        child->setStatusTip(hint_);
}

void CComTemplatePage::OnGroupChange() {
    const int id = GetSelectedCategory(combo_, categories_);
    // A negative id or the category already shown changes nothing.
    if (id < 0 || id == category_) return;
    category_ = id;
    show_category(id);
}

void CComTemplatePage::show_category(int id) {
    view_->SetGroup(id);
}

void CComTemplatePage::SyncGallery(const QWidget* source) {
    if (view_) view_->SyncSettings(source);
}

// Leaves 2 pixels free at the left, right and bottom; a page too small for that gives a size of 0,
// not a negative one.
void CComTemplatePage::place_view(int top) {
    view_->setGeometry(2, top, std::max(0, width() - 4), std::max(0, height() - 2 - top));
}

void CComTemplatePage::layout_body(int top) {
    place_view(top);
}

void CComTemplatePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!combo_) return;
    label_->move(2, 5);
    // The combo ends 2 pixels before the right edge: with a label 45 wide on a page 200 wide it
    // starts at 49 and is 149 wide, ending at 198.
    const int combo_left = label_->width() + 4;
    combo_->setGeometry(combo_left, 2, std::max(0, width() - (label_->width() + 2) - 4),
                        combo_->sizeHint().height());
    // The body starts below the label, and below the combo where the style draws it taller.
    layout_body(std::max(label_->height() + 7, combo_->geometry().bottom() + 3));
}

CComLogoTextEdit::CComLogoTextEdit(QWidget* parent) : platform::PlainTextEdit(parent) {
    setObjectName(QStringLiteral("LogoText"));
    // Lets Tab arrive in keyPressEvent(), which drops it, instead of moving the focus.
    setTabChangesFocus(false);
    setToolTip(tr("Input text for logo."));
}

void CComLogoTextEdit::keyPressEvent(QKeyEvent* event) {
    // Tab and Esc are dropped: neither a tab character nor a focus move.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab ||
        event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    platform::PlainTextEdit::keyPressEvent(event);
}

void CComLogoTextEdit::focusInEvent(QFocusEvent* event) {
    // The tip tells what the box is for only while the user is not typing in it.
    setToolTip(QString());
    platform::PlainTextEdit::focusInEvent(event);
}

void CComLogoTextEdit::focusOutEvent(QFocusEvent* event) {
    setToolTip(tr("Input text for logo."));
    platform::PlainTextEdit::focusOutEvent(event);
}

CComLogoPage::CComLogoPage(QWidget* parent)
    : CComTemplatePage(tr("Input text, then drag and drop a template of logo to canvas."), parent) {
    build([this](QComboBox* combo) { LoadLogoCategories(combo, categories_, items_); }, 0, 0);
    text_label_ = make_label(tr("Text:"), this);
    text_ = new CComLogoTextEdit(this);
    // Room for five lines of text; layout_body() keeps this height whatever the page's size.
    text_height_ = text_->fontMetrics().height() * 5;
    setTabOrder(combo_, text_);
    setTabOrder(text_, view_);
    set_hints();
}

std::string CComLogoPage::GetLogoText() const {
    QString text = text_->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toStdString();
}

// With top 28, a label 20 high and a box 80 high, the label sits at 36, the box runs from 58 to
// 138 and the view starts at 148, 10 pixels below it.
void CComLogoPage::layout_body(int top) {
    const int y1 = top + 8;
    text_label_->move(2, y1);
    text_->setGeometry(5, y1 + text_label_->height() + 2, std::max(0, width() - 10), text_height_);
    place_view(y1 + text_label_->height() + text_height_ + 12);
}

CComButtonPage::CComButtonPage(QWidget* parent)
    : CComTemplatePage(tr("Select a template of button, then drag and drop it to canvas."),
                       parent) {
    build(
        [this](QComboBox* combo) {
            LoadButtonCategories(combo, categories_, items_, ComGalleryRoot::kSystem);
        },
        0, 0);
    set_hints();
}

CComFramePage::CComFramePage(QWidget* parent)
    : CComTemplatePage(tr("Select a template of photo frame, then drag and drop it to canvas."),
                       parent) {
    build(
        [this](QComboBox* combo) {
            LoadFrameCategories(combo, categories_, items_, ComGalleryRoot::kSystem);
        },
        0, 0);
    set_hints();
}

CComBackgroundPage::CComBackgroundPage(const ColorViewFactory& colors, QWidget* parent)
    : CComTemplatePage(tr("Select a template of background, then drag and drop it to canvas."),
                       parent) {
    // Plain colours are current; the grid starts at the gradations for when it is shown.
    build([this](QComboBox* combo) { LoadTextureCategories(combo, categories_, items_); },
          kPlainColor, 2);
    other_colors_ = new QPushButton(tr("Other Colors..."), this);
    const QSize extent =
        other_colors_->fontMetrics().size(Qt::TextSingleLine, other_colors_->text());
    // The style may want more room than the text plus 10 pixels, so the larger value wins in each
    // direction.
    other_colors_->resize(std::max(extent.width() + 10, other_colors_->sizeHint().width()),
                          std::max(extent.height() + 10, other_colors_->sizeHint().height()));
    connect(other_colors_, &QPushButton::clicked, this, [this] { OnOtherColors(); });
    colors_ = colors ? colors(this) : nullptr;
    if (colors_) colors_->Widget()->setObjectName(QStringLiteral("Color Item View"));
    setTabOrder(combo_, other_colors_);
    if (colors_) setTabOrder(other_colors_, colors_->Widget());
    // Called directly because category_ already equals kPlainColor, for which OnGroupChange()
    // would return early. The button must exist by now, since the override uses it.
    show_category(kPlainColor);
    set_hints();
}

void CComBackgroundPage::show_category(int id) {
    const bool plain = id == kPlainColor;
    other_colors_->setVisible(plain);
    if (colors_) colors_->Widget()->setVisible(plain);
    view_->setVisible(!plain);
    if (!plain) view_->SetGroup(id);
    // layout_body() places only the current category's controls, so those that just appeared may
    // still have the geometry of an earlier page size.
    if (combo_) layout_body(std::max(label_->height() + 7, combo_->geometry().bottom() + 3));
}

void CComBackgroundPage::layout_body(int top) {
    if (category_ != kPlainColor) {
        place_view(top);
        return;
    }
    other_colors_->move(width() - other_colors_->width() - 5, top);
    const int y = top + other_colors_->height() + 2;
    if (colors_)
        colors_->Widget()->setGeometry(2, y, std::max(0, width() - 4),
                                       std::max(0, height() - 2 - y));
}

void CComBackgroundPage::OnOtherColors() {
    if (category_ != kPlainColor || !colors_) return;
    uint32_t start = 0;
    // A false return resets the value, so the dialog starts at black whatever the call left in it.
    if (!colors_->GetSelectedColor(start)) start = 0;
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255. The chosen colour is
    // packed in the same order below.
    QColorDialog dialog(QColor(int(start & 0xFF), int(start >> 8 & 0xFF), int(start >> 16 & 0xFF)),
                        this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return;
    const QColor chosen = dialog.selectedColor();
    colors_->AddUserColor(uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 |
                          uint32_t(chosen.blue()) << 16);
}
