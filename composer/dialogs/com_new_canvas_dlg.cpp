#include "composer/dialogs/com_new_canvas_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include "composer/dialogs/dialog_buttons.h"
#include "composer/res/command_ids.h"

namespace {

constexpr uint32_t kNewCanvasHelpContext = kHelpContextBase + 141;

QSpinBox* size_box(QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(kMinCanvasSide, kMaxCanvasSide);
    box->setValue(1);
    box->setSuffix(QObject::tr(" pixels"));
    box->setMinimumWidth(110);
    return box;
}

/// The field's typed value when it is a number inside the range.
bool valid(const QSpinBox* box) {
    QString text = box->cleanText().trimmed();
    bool number = false;
    const int value = text.toInt(&number);
    return number && value >= kMinCanvasSide && value <= kMaxCanvasSide;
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
    for (QSpinBox* box : {height_, width_}) {
        if (valid(box)) continue;
        const QString text = tr("Please enter an integer between %1 and %2.")
                                 .arg(kMinCanvasSide)
                                 .arg(kMaxCanvasSide);
        if (message_)
            message_(text);
        else
            QMessageBox::warning(this, windowTitle(), text);
        box->setFocus();
        box->selectAll();
        return;
    }
    width_->interpretText();
    height_->interpretText();
    QDialog::accept();
}
