/*
 * Wraps each view in a sunken frame, lines the frames up with the controls in a top row, and puts
 * the buttons under it. The views' fixed size is set separately, by MakeEffectPreview or
 * SizeEffectPicker, so the frame adds its border outside that size.
 */
#include "composer/effect_dialogs/effect_dialog_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "composer/dialogs/com_effect_preview.h"

namespace {

/// A sunken frame around a view, whose own size stays the standard one.
QWidget* framed(QWidget* dialog, QWidget* view) {
    auto* frame = new QFrame(dialog);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    // Adding the view to this layout makes the frame its parent, so the frame deletes it.
    layout->addWidget(view);
    return frame;
}

} // namespace

CComEffectPreview* MakeEffectPreview(QWidget* parent) {
    auto* preview = new CComEffectPreview(parent);
    preview->setFixedSize(kEffectViewSize);
    preview->setToolTip(QObject::tr("Image"));
    return preview;
}

void SizeEffectPicker(QWidget* picker) {
    picker->setFixedSize(kEffectViewSize);
}

void LayOutEffectDialog(QWidget* dialog, QWidget* preview, QWidget* picker, QLayout* controls,
                        QLayout* buttons) {
    auto* top = new QHBoxLayout;
    if (preview) top->addWidget(framed(dialog, preview), 0, Qt::AlignTop);
    if (picker) top->addWidget(framed(dialog, picker), 0, Qt::AlignTop);
    top->addLayout(controls, 1);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(top);
    layout->addStretch();
    layout->addLayout(buttons);
    // Ties the dialog to its size hint: it follows its contents and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
