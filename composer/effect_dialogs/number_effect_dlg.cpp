/*
 * Arranges an effect dialog as a row of preview, optional picker and controls above the row of
 * buttons.
 */
#include "composer/effect_dialogs/number_effect_dlg.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

void LayOutEffectDialog(QDialog& dialog, QWidget* preview, QWidget* picker, QLayout* controls,
                        QLayout* buttons) {
    auto* top = new QHBoxLayout;
    top->addWidget(preview, 0, Qt::AlignTop);
    if (picker) top->addWidget(picker, 0, Qt::AlignTop);
    top->addLayout(controls, 1);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
