/*
 * Carries messages between the property pages, their item strips and the sheet around them. A page
 * reports upwards through apply() and wizard_buttons() to the target given to SetSheet(). On strip
 * pages the focus static holds the keyboard focus: focus messages set the strip's look and the
 * page's frame, and an event filter hands the navigation keys to key_target(). A derived page has
 * to call set_strip() before focus messages have an effect.
 */
#include "composer/dialogs/com_prop_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "composer/dialogs/com_focus_static.h"
#include "composer/dialogs/com_item_view.h"
#include "composer/res/com_messages.h"

CComPropPage::CComPropPage(int template_id, const QString& caption, QWidget* parent)
    : QWidget(parent), template_id_(template_id), caption_(caption) {}

void CComPropPage::OnSetActive() {
    UpdateControls();
}

platform::LRESULT CComPropPage::apply(platform::LPARAM lParam) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The answer is held so that the override cursor, which Qt keeps on a stack, is popped before
    // returning.
    const platform::LRESULT answer =
        platform::SendMessage(sheet_, WM_COM_PAGECHANGED, platform::WPARAM(template_id_), lParam);
    QApplication::restoreOverrideCursor();
    return answer;
}

void CComPropPage::wizard_buttons(bool complete) {
    platform::SendMessage(sheet_, WM_COM_WIZARDBUTTONS, complete ? 1 : 0, 0);
}

CComStripPage::CComStripPage(int template_id, const QString& caption, QWidget* parent)
    : CComPropPage(template_id, caption, parent), focus_static_(new CComFocusStatic(this)) {
    focus_static_->installEventFilter(this);
    on_message(WM_COM_ITEMFOCUS, [this](platform::WPARAM wParam, platform::LPARAM lParam) {
        // strip_focused() uses the strip unchecked, so messages that come before set_strip() stop
        // here.
        if (!strip_) return platform::LRESULT(0);
        if (lParam == 1) {
            // A click on the view: the static takes the keyboard focus for it.
            focus_static_->setFocus(Qt::MouseFocusReason);
            return platform::LRESULT(0);
        }
        strip_focused(wParam == 1);
        frame_shown_ = wParam == 1;
        update();
        return platform::LRESULT(0);
    });
}

QWidget* CComStripPage::key_target() const {
    return strip_;
}

void CComStripPage::strip_focused(bool focused) {
    strip_->SetActive(focused);
}

void CComStripPage::paintEvent(QPaintEvent* event) {
    CComPropPage::paintEvent(event);
    // Both conditions are needed: the flag from the last focus message and the static's real
    // focus.
    if (!frame_shown_ || !focus_static_->hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Two pixels outside the static on each side, so a 100x124 static gets a 104x128 frame on the
    // page's own surface.
    option.rect = focus_static_->geometry().adjusted(-2, -2, 2, 2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

bool CComStripPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == focus_static_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool strip_key = key == Qt::Key_End || key == Qt::Key_Home || key == Qt::Key_Left ||
                               key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
        if (strip_key && key_target()) {
            QApplication::sendEvent(key_target(), event);
            // Returning true keeps the static from handling the key as well. Other keys, Tab among
            // them, take the normal path.
            return true;
        }
    }
    return CComPropPage::eventFilter(watched, event);
}

// The direct parent must itself be a MessageTarget, otherwise the cast yields null; its answer
// goes back to the sender.
platform::LRESULT CComPageGroup::WindowProc(uint32_t message, platform::WPARAM wParam,
                                            platform::LPARAM lParam) {
    return platform::SendMessage(dynamic_cast<platform::MessageTarget*>(parentWidget()), message,
                                 wParam, lParam);
}

void LoadKindItems(std::vector<CComGalleryItem>& items, const std::string& folder,
                   const std::vector<QString>& names) {
    ScanGalleryFolder(items, folder, 0, kGalleryGIF);
    // With five files and three names, the last two items keep the titles from the scan.
    for (size_t i = 0; i < items.size() && i < names.size(); ++i)
        items[i].SetTitle(names[i].toStdString());
}

void CComStripPage::on_kind_selected(const std::vector<CComGalleryItem>& items, int kinds,
                                     std::function<void(int)> set_kind) {
    // `items` is captured by reference and has to live as long as the handler; `kinds` is copied.
    on_message(WM_COM_ITEMSELECTED, [this, &items, kinds, set_kind = std::move(set_kind)](
                                        platform::WPARAM index, platform::LPARAM) {
        if (index >= items.size()) return platform::LRESULT(-1);
        const int kind = items[index].GetId();
        // With four kinds, id 3 is accepted and id 4 refused, before the page changes.
        if (kind < 0 || kind >= kinds) return platform::LRESULT(-1);
        // The value must be set before apply(), as the sheet is told of the change there.
        set_kind(kind);
        SetModified(true);
        apply();
        return platform::LRESULT(0);
    });
}

void CComStripPage::tell(const QString& text) {
    if (message_)
        message_(text);
    else
        QMessageBox::warning(this, window()->windowTitle(), text);
}
