/*
 * Runs one effect on the selected picture from a modal dialog and keeps the means to take it back.
 * BackupObject must come first, because it fetches the picture, the backup and the small preview
 * image that the other methods work on. Control changes reach only the small image; OnPreview and
 * accept go through RunEffect, and the run answers with progress messages handled in OnProgress.
 * The run count together with the last-applied record decides whether a run is needed and whether
 * Reset or Cancel has anything to restore.
 */
#include "composer/effect_dialogs/com_effect_options_dlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>

#include "composer/dialogs/com_effect_preview.h"
#include "composer/document/active_document.h"
#include "composer/document/com_image.h"
#include "composer/document/resize_to_fit.h"
#include "composer/effects/effect_dispatch.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "platform/help/help_service.h"
#include "toolkit/effects/kro_effect.h"

CComEffectOptionsDlg::CComEffectOptionsDlg(int32_t effect_id, uint32_t template_id, QWidget* parent)
    : QDialog(parent), effect_id_(effect_id), template_id_(template_id) {
    on_message(WM_COM_PROGRESS,
               [this](platform::WPARAM kind, platform::LPARAM) { return OnProgress(kind); });
}

CComEffectOptionsDlg::CComEffectOptionsDlg(const EffectInfo& effect, QWidget* parent)
    : CComEffectOptionsDlg(effect.id, uint32_t(effect.dialog), parent) {
    // A span over the table row's numbers, not a copy: the row must outlive the dialog.
    params_ = effect.params;
}

CComEffectOptionsDlg::~CComEffectOptionsDlg() = default;

QString EffectParamLabel(const EffectParam& param) {
    return QCoreApplication::translate("EffectParam", param.label);
}

QString EffectParamUnit(const EffectParam& param) {
    return param.unit ? QCoreApplication::translate("EffectParam", param.unit) : QString();
}

void CComEffectOptionsDlg::SetParamField(int index, RangeSpinBox* field) {
    // Grows the list with null entries, so fields may be named in any order; the index must not be
    // negative.
    if (param_fields_.size() <= size_t(index)) param_fields_.resize(size_t(index) + 1);
    param_fields_[size_t(index)] = field;
}

RangeSpinBox* CComEffectOptionsDlg::GetParamField(int index) const {
    return index >= 0 && size_t(index) < param_fields_.size() ? param_fields_[size_t(index)]
                                                              : nullptr;
}

void CComEffectOptionsDlg::SetKeptTopLeft(dPoint point) {
    keeps_top_left_ = true;
    top_left_ = point;
}

// Without a selected picture there is neither backup nor preview image, and the refresh methods
// then return at once. The preview control must already have its size, since the small copy is
// fitted to its contents.
void CComEffectOptionsDlg::BackupObject() {
    object_ = GetActiveImageObject();
    if (!object_) return;
    backup_ = std::make_unique<CComImage>();
    backup_->Copy(*object_);
    if (!preview_control_) return;
    const QSize size = preview_control_->contentsRect().size();
    preview_image_.reset(
        ResizeImageToFit(backup_->GetImage(kShownImage), size.width(), size.height()));
}

void CComEffectOptionsDlg::RefreshPreview() {
    if (!preview_image_ || !preview_control_) return;
    // No monitor on the small copy: a preview is quick and cannot be cancelled.
    if (dDirectImage* result = CurrentEffect().apply(preview_image_.get()))
        preview_control_->SetImage(result);
}

void CComEffectOptionsDlg::RefreshScaledPreview() {
    if (!preview_image_ || !backup_) return;
    const dDirectImage* source = backup_->GetImage(kShownImage);
    if (!source || source->width() <= 0) return;
    // A small copy 150 pixels wide of a picture 600 wide gives the scale 0.25.
    CurrentEffect().set_scale(float(preview_image_->width()) / float(source->width()));
    RefreshPreview();
}

bool CComEffectOptionsDlg::RunEffect(bool final, bool changed) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (ok_) ok_->setEnabled(false);
    // RefreshScaledPreview leaves its reduced scale in the same record that the run uses, so it
    // has to go back to full size first.
    if (scaled_) CurrentEffect().set_scale(1.0f);
    const bool done = ApplyEffectToObject(object_, backup_.get(), effect_id_, &CurrentEffect(),
                                          this, final, changed, top_left_.x, top_left_.y);
    QApplication::restoreOverrideCursor();
    return done;
}

platform::LRESULT CComEffectOptionsDlg::OnProgress(platform::WPARAM kind) {
    switch (platform::LowWord(kind)) {
    case kProgressDone:
        if (ok_) ok_->setEnabled(true);
        ++runs_;
        break;
    case kProgressCancelled:
        // The failure path reports the end of the run next, which counts it again: the run
        // count stays, and the next Preview runs since the records no longer match.
        if (ok_) ok_->setEnabled(true);
        // With one run counted, this goes to 0 and the end report that follows brings it back to
        // 1, so Reset and Cancel still restore the picture.
        --runs_;
        ForgetApplied();
        cancelled_ = true;
        break;
    default:
        break;
    }
    return 0;
}

void CComEffectOptionsDlg::OnPreview() {
    if (!ReadBack()) return;
    // The count is needed as well: the records may be equal at opening, before the picture has
    // been changed at all.
    if (AppliedMatchesCurrent() && runs_ > 0) return;
    // Recorded before the run, so that a cancel reported during it can still overwrite the record
    // through ForgetApplied.
    RememberApplied();
    RunEffect(false, true);
}

// Restores the picture but leaves the controls and the current parameters as they are.
void CComEffectOptionsDlg::OnReset() {
    if (runs_ <= 0) return;
    RestoreObject(object_, backup_.get(), keeps_top_left_ ? &top_left_ : nullptr);
    runs_ = 0;
    ForgetApplied();
}

void CComEffectOptionsDlg::OnHelp() {
    platform::HelpService::instance().WinHelp(kHelpContextBase + template_id_);
}

void CComEffectOptionsDlg::accept() {
    if (!ReadBack()) return;
    // OK leaves the last-applied record alone: a failed OK must not make the next Preview
    // believe the picture shows these parameters.
    const bool changed = runs_ < 1 || !AppliedMatchesCurrent();
    // Cleared before the run because OnProgress sets it during the run; an old cancel would
    // otherwise keep the dialog open.
    cancelled_ = false;
    setFocus();
    if (RunEffect(true, changed) && !cancelled_) QDialog::accept();
}

void CComEffectOptionsDlg::reject() {
    if (runs_ > 0) RestoreObject(object_, backup_.get(), keeps_top_left_ ? &top_left_ : nullptr);
    QDialog::reject();
}

QHBoxLayout* CComEffectOptionsDlg::MakeButtonRow() {
    auto* row = new QHBoxLayout;
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    preview_ = new QPushButton(tr("&Preview"), this);
    reset_ = new QPushButton(tr("&Reset"), this);
    help_ = new QPushButton(tr("&Help"), this);
    for (QPushButton* button : {ok_, cancel, preview_, reset_, help_})
        row->addWidget(button);
    // Both slots are virtual, so the connections reach the overrides of this class.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(preview_, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(reset_, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(help_, &QPushButton::clicked, this, [this] { OnHelp(); });
    return row;
}

void CComEffectOptionsDlg::forward_mouse(QMouseEvent* event) {
    // The picker reads every point as its own: a drag begun beside it steers it as well.
    const QPointF local = picker_->mapFrom(this, event->position());
    // The global position and the buttons are passed on unchanged; only the local position is
    // converted, and it may lie outside the picker.
    QMouseEvent forwarded(event->type(), local, event->globalPosition(), event->button(),
                          event->buttons(), event->modifiers());
    QApplication::sendEvent(picker_, &forwarded);
}

void CComEffectOptionsDlg::mousePressEvent(QMouseEvent* event) {
    if (picker_) forward_mouse(event);
    QDialog::mousePressEvent(event);
}

void CComEffectOptionsDlg::mouseMoveEvent(QMouseEvent* event) {
    if (picker_) forward_mouse(event);
    QDialog::mouseMoveEvent(event);
}

void CComEffectOptionsDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (picker_) forward_mouse(event);
    QDialog::mouseReleaseEvent(event);
}
