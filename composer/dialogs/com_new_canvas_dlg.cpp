/*
 * Asks for the size of a new canvas in two boxes that share one pair of limits and keep a number
 * beyond them as typed. Control runs from SetCanvasSize through the user's typing to accept, which
 * tests the text of both boxes and closes the dialog only when both hold; GetWidth and GetHeight
 * are meant to be read after that.
 */
#include "composer/dialogs/com_new_canvas_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QVBoxLayout>

#include "composer/dialogs/range_spin_box.h"
#include "composer/res/command_ids.h"
#include "platform/help/dialog_buttons.h"

namespace {

constexpr uint32_t kNewCanvasHelpContext = kHelpContextBase + 141;

RangeSpinBox* size_box(QWidget* parent) {
    // The field takes whatever number is typed; OK tells the range of one beyond it.
    auto* box = new RangeSpinBox(kMinCanvasSide, kMaxCanvasSide, parent);
    box->setSuffix(QObject::tr(" pixels"));
    box->setMinimumWidth(110);
    return box;
}

} // namespace

CComNewCanvasDlg::CComNewCanvasDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Create a New Canvas"));
    auto* group = new QGroupBox(tr("Canvas Size"), this);
    auto* form = new QFormLayout(group);
    width_ = size_box(group);
    height_ = size_box(group);
    form->addRow(tr("&Width:"), width_);
    form->addRow(tr("&Height:"), height_);
    QDialogButtonBox* buttons = MakeDialogButtons(this, kNewCanvasHelpContext);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

void CComNewCanvasDlg::SetCanvasSize(int width, int height) {
    width_->setValue(width);
    height_->setValue(height);
}

int CComNewCanvasDlg::GetWidth() const {
    return width_->value();
}

int CComNewCanvasDlg::GetHeight() const {
    return height_->value();
}

void CComNewCanvasDlg::accept() {
    // Returning at the first refused box gives one message per press of OK: with both sides wrong
    // the height is told now, and the width only once the height holds.
    for (RangeSpinBox* box : {height_, width_}) {
        int value = 0;
        if (box->Read(value) == RangeSpinBox::Reading::kInRange) continue;
        if (message_)
            message_(box->RangeMessage());
        else
            QMessageBox::warning(this, windowTitle(), box->RangeMessage());
        box->setFocus();
        box->selectAll();
        return;
    }
    // Both texts are in range by now. Interpreting them makes the typed numbers the boxes' values,
    // which GetWidth and GetHeight return after the dialog has closed.
    width_->interpretText();
    height_->interpretText();
    QDialog::accept();
}
