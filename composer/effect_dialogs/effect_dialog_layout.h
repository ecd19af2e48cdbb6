#pragma once
// The layout that the options dialogs of one value row or a few share: the preview at the
// top left, the dialog's picker beside it when it has one, the controls to the right, and
// the row of buttons along the bottom.

#include <QSize>

class CComEffectPreview;
class QLayout;
class QWidget;

/// The size of the preview and of a picker beside it.
inline constexpr QSize kEffectViewSize{112, 112};

/// A bordered preview control of the standard size.
CComEffectPreview* MakeEffectPreview(QWidget* parent);
/// Gives a picker the standard size.
void SizeEffectPicker(QWidget* picker);
/// Lays out `dialog`: `preview` and `picker` (either may be null) left of `controls`, above
/// `buttons`. The dialog keeps the size its contents need.
void LayOutEffectDialog(QWidget* dialog, QWidget* preview, QWidget* picker, QLayout* controls,
                        QLayout* buttons);
