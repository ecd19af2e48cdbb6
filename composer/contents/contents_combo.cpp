#include "composer/contents/contents_combo.h"

#include <QAbstractItemView>

CComContentsCombo::CComContentsCombo(QWidget* parent) : QComboBox(parent) {}

void CComContentsCombo::showPopup() {
    dropped_down_ = true;
    QComboBox::showPopup();
    QWidget* list = view()->window();
    if (list_size_.isEmpty()) list_size_ = list->size();
    if (!widened_) {
        list->resize(list_size_.width() + 250, list_size_.height() + 5);
        widened_ = true;
    }
}

void CComContentsCombo::hidePopup() {
    if (!list_size_.isEmpty()) view()->window()->resize(list_size_);
    widened_ = false;
    dropped_down_ = false;
    QComboBox::hidePopup();
}
