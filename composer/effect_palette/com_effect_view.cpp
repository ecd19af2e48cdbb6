/*
 * Keeps one child button for each effect and lays out those of the current page as a grid in a
 * scroll area. Page changes, resizes, scrolling and size changes lead to place_buttons, which
 * takes the offset from the scroll bars and then gives them new ranges. The buttons' thumbnails
 * come from a single reduced picture, and the kind of source is remembered for the next size
 * change. Applying an effect and opening its options are handed on to the effect dispatcher.
 */
#include "composer/effect_palette/com_effect_view.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <memory>

#include "composer/document/active_document.h"
#include "composer/document/resize_to_fit.h"
#include "composer/effect_palette/com_effect_button.h"
#include "composer/effect_palette/effect_palette_layout.h"
#include "composer/effects/effect_dispatch.h"
#include "composer/effects/effect_factory.h"
#include "composer/effects/effect_table.h"
#include "composer/gallery/effect_sample.h"
#include "toolkit/effects/kro_effect.h"

// The page follows from the record's position in the name table, not from its effect id, so
// reordering that table can move an effect to another page.
std::vector<EffectEntry> EffectPaletteEntries() {
    std::vector<EffectEntry> entries;
    const auto& table = EffectNameTable();
    for (int i = 0; i < int(table.size()); ++i) {
        const EffectInfo* info = FindEffectInfo(table[i].effect_id);
        entries.push_back({table[i].name_id, QObject::tr(info ? info->name : ""),
                           table[i].effect_id, int(EffectPageOfRecord(i))});
    }
    return entries;
}

CComEffectView::CComEffectView(int thumbnail_size, std::vector<EffectEntry> entries,
                               QWidget* parent)
    : QAbstractScrollArea(parent), thumbnail_size_(thumbnail_size), entries_(std::move(entries)) {
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::NoFocus);
    menu_runner_ = [](QMenu& menu, const QPoint& at) { menu.exec(at); };
    measure_names();
    for (const EffectEntry& entry : entries_) {
        auto* button =
            new CComEffectButton(*this, entry.name, entry.effect_id, entry.page, viewport());
        button->setObjectName(QString::number(entry.name_id));
        button->SetMetrics(button_size_, thumbnail_size_, widest_name_, tallest_name_);
        button->hide();
        buttons_.push_back(button);
    }
}

CComEffectView::~CComEffectView() = default;

// The names of all pages count, so a button has the same size on every page and a page change
// needs no new measuring.
void CComEffectView::measure_names() {
    const QFontMetrics metrics(font());
    widest_name_ = 0;
    for (const EffectEntry& entry : entries_)
        widest_name_ = std::max(widest_name_, metrics.horizontalAdvance(entry.name));
    tallest_name_ = metrics.height();
    button_size_ = EffectButtonSize(widest_name_, tallest_name_, thumbnail_size_);
}

CComEffectButton* CComEffectView::FindButton(int32_t effect_id) const {
    for (CComEffectButton* button : buttons_)
        if (button->GetEffectId() == effect_id) return button;
    return nullptr;
}

void CComEffectView::scroll_to_top() {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void CComEffectView::place_buttons(bool pick_selection) {
    // Setting the scroll ranges below may scroll, which would place the buttons again.
    if (placing_) return;
    placing_ = true;
    const int count = int(std::count_if(buttons_.begin(), buttons_.end(), [this](auto* button) {
        return button->GetPage() == page_;
    }));
    const EffectGrid grid = EffectGridFor(viewport()->width(), button_size_, count);
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    int shown = 0;
    int32_t picked = 0;
    for (CComEffectButton* button : buttons_) {
        button->SetMetrics(button_size_, thumbnail_size_, widest_name_, tallest_name_);
        if (button->GetPage() != page_) {
            button->hide();
            continue;
        }
        // The index counts only this page's buttons, so those of other pages leave no holes in the
        // grid. Scrolled down by 50, a cell at y 1 lands at -49.
        button->setGeometry(grid.Cell(shown++).translated(-scrolled));
        button->show();
        // DeselectAll clears only the current page, so a button of another page keeps its picked
        // flag and coming back to that page picks its effect again.
        if (button->IsSelected()) picked = button->GetEffectId();
    }
    if (pick_selection) selected_effect_ = picked;

    const QSize extent = grid.Extent();
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, extent.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setRange(0, std::max(0, extent.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    // One step moves by one row: the button plus the 1-pixel gap that Cell leaves.
    verticalScrollBar()->setSingleStep(button_size_.height() + 1);
    placing_ = false;
}

// At the top the offset is 0, which lies in every new range, so setting the ranges cannot move the
// bars afterwards.
void CComEffectView::Relayout() {
    scroll_to_top();
    place_buttons(true);
}

void CComEffectView::SelectPage(int page) {
    if (page == page_) return;
    scroll_to_top();
    page_ = page;
    place_buttons(true);
    scroll_to_top();
}

void CComEffectView::SetThumbnailSize(int size) {
    if (size != thumbnail_size_) {
        thumbnail_size_ = size;
        button_size_ = EffectButtonSize(widest_name_, tallest_name_, thumbnail_size_);
        if (page_ >= 0) {
            // With the selected picture as the source, this takes the one selected now, which may
            // differ from that of the last render.
            RenderThumbnails(sample_source_);
            scroll_to_top();
        }
    }
    place_buttons(true);
}

void CComEffectView::RenderThumbnails(bool from_sample) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    sample_.reset();
    const dDirectImage* source = from_sample ? nullptr : GetActiveImage();
    // Owns the loaded sample until the end of the call, because source points to it and its width
    // is still read for the buttons.
    dDirectImagePtr loaded;
    if (!source) {
        loaded.reset(LoadEffectSampleImage());
        source = loaded.get();
    }
    if (source) sample_.reset(ResizeImageToFit(source, thumbnail_size_, thumbnail_size_));
    if (sample_) {
        for (CComEffectButton* button : buttons_)
            button->SetThumbnail(sample_.get(), source->width());
        // Records what was asked for: it is false even when the sample stood in for a missing
        // selection, so the next size change tries the selection again.
        sample_source_ = from_sample;
        viewport()->update();
        for (CComEffectButton* button : buttons_)
            button->update();
    }
    QGuiApplication::restoreOverrideCursor();
}

void CComEffectView::DeselectAll() {
    for (CComEffectButton* button : buttons_)
        if (button->GetPage() == page_ && button->IsSelected()) button->SetSelected(false);
}

void CComEffectView::OnButtonClicked(CComEffectButton& button) {
    if (button.GetEffectId() == selected_effect_) return;
    DeselectAll();
    selected_effect_ = button.GetEffectId();
    button.SetSelected(true);
}

void CComEffectView::ApplyEffect(int32_t effect_id) {
    CComImage* picture = GetActiveImageObject();
    // Leaving here avoids the failure message that ApplyEffectToObject shows for a missing object.
    if (!picture) return;
    const std::unique_ptr<kroEffect> effect(CreateEffect(effect_id));
    if (!effect) return;
    // The picture is both source and target and commit is on, so the run and the closing of its
    // undo step happen in one call. The zeros are a position that only the drop shadow uses.
    ApplyEffectToObject(picture, picture, effect_id, effect.get(), nullptr, true, true, 0, 0);
}

int CComEffectView::RunOptions(int32_t effect_id) {
    return RunEffectOptions(effect_id);
}

void CComEffectView::FillButtonMenu(QMenu& menu, int32_t effect_id) {
    const bool picture = HasActiveImageObject();
    QAction* apply = menu.addAction(tr("&Apply"));
    apply->setData(kMenuApply);
    apply->setEnabled(picture);
    connect(apply, &QAction::triggered, this, [this, effect_id] { ApplyEffect(effect_id); });
    QAction* options = menu.addAction(tr("&Options..."));
    options->setData(kMenuOptions);
    options->setEnabled(picture && HasEffectOptions(effect_id));
    connect(options, &QAction::triggered, this, [this, effect_id] { RunOptions(effect_id); });
}

void CComEffectView::ShowButtonMenu(CComEffectButton& button, const QPoint& at) {
    // Lives only for this call, so a menu runner must be done with it on return, as the default
    // one is once exec ends.
    QMenu menu(&button);
    FillButtonMenu(menu, button.GetEffectId());
    menu_runner_(menu, at);
}

void CComEffectView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

// The deltas go unused because place_buttons reads the bars' absolute values.
void CComEffectView::scrollContentsBy(int, int) {
    // Scrolling moves the buttons and keeps the picked effect, even one scrolled out of
    // sight.
    place_buttons(false);
}
