/*
 * Corrects the selected picture from a list of steps, each time starting from the working copy
 * taken at opening, so repeated previews do not add up. A subclass registers its variations and
 * makes the button column, then calls `Prepare`, which loads the picture and draws the variations.
 * A click extends `steps_`, which feeds both the small variations and, with Preview on, the
 * picture itself. Changes to the picture gather in the view's pending undo step, which OK commits
 * and a restore discards. While Preview is off, the picture stays as it was at opening.
 */
#include "composer/dialogs/com_correct_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "composer/dialogs/com_preview_button.h"
#include "composer/document/active_document.h"
#include "composer/document/com_image.h"
#include "composer/document/com_rect.h"
#include "composer/document/resize_to_fit.h"
#include "composer/document/undo_actions.h"
#include "composer/res/com_messages.h"
#include "platform/help/help_service.h"
#include "platform/messages/wait_cursor.h"
#include "platform/settings/application_title.h"

using platform::LPARAM;
using platform::SendMessage;
using platform::WPARAM;

namespace {

constexpr int kInitialLevel = 5;
constexpr int32_t kLevelStep = 20;
/// The frame and focus margin inside a variation button, around its picture.
constexpr int kButtonMargin = 4;

} // namespace

CComCorrectDlg::CComCorrectDlg(platform::MessageTarget* view, uint32_t help_context,
                               QWidget* parent)
    : QDialog(parent), view_(view), help_context_(help_context) {
    message_box_ = [this](const QString& text) {
        QMessageBox::information(this, QString::fromStdString(platform::ApplicationTitle()), text);
    };
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(1, 10);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(1);
    slider_->setPageStep(1);
    slider_->setValue(kInitialLevel);
    // The variations follow the slider once a move ends, not at every step of a drag.
    connect(slider_, &QSlider::sliderReleased, this, [this] { RenderThumbnails(GetLevel()); });
    // Keys and `setValue` change the value without a drag, so no release follows and the
    // variations are drawn here.
    connect(slider_, &QSlider::valueChanged, this, [this] {
        if (!slider_->isSliderDown()) RenderThumbnails(GetLevel());
    });
    preview_ = new QCheckBox(tr("&Preview"), this);
    connect(preview_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ApplyForPreview();
        else
            RestoreCorrectedObject();
    });
    // The WPARAM carries the step id of the clicked variation; 0, the current result, is answered
    // with -1 and adds nothing.
    on_message(WM_COM_PREVIEWCLICKED, [this](WPARAM id, LPARAM) {
        if (id == 0) return platform::LRESULT(-1);
        OnVariation(int32_t(id));
        return platform::LRESULT(0);
    });
}

// Defined here, where `CComImage` is a complete type, as the `unique_ptr` to it needs for
// deletion.
CComCorrectDlg::~CComCorrectDlg() = default;

int32_t CComCorrectDlg::GetLevel() const {
    // Positions 1 to 10 give 20 to 200; the initial 5 gives 100.
    return slider_->value() * kLevelStep;
}

bool CComCorrectDlg::PreviewOn() const {
    return preview_->isChecked();
}

CComPreviewButton* CComCorrectDlg::GetVariation(int control) const {
    const auto found = by_control_.find(control);
    return found == by_control_.end() ? nullptr : found->second;
}

CComPreviewButton* CComCorrectDlg::AddVariation(const Variation& variation, QSize size,
                                                QWidget* parent) {
    auto* button = new CComPreviewButton(parent);
    button->setFixedSize(size);
    button->setEnabled(variation.step != 0);
    // The vector keeps the order of the calls for rendering, while the map, sorted by control id,
    // serves lookup and the tab order. The button itself belongs to its Qt parent.
    variations_.emplace_back(variation, button);
    by_control_[variation.control] = button;
    return button;
}

QGroupBox* CComCorrectDlg::MakeLevelGroup() {
    auto* group = new QGroupBox(tr("&Level"), this);
    auto* row = new QGridLayout(group);
    row->addWidget(new QLabel(tr("Low"), group), 0, 0);
    row->addWidget(slider_, 0, 1);
    row->addWidget(new QLabel(tr("High"), group), 0, 2);
    // The group's mnemonic moves the focus to the slider.
    group->setFocusProxy(slider_);
    return group;
}

QWidget* CComCorrectDlg::MakeButtonColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* ok = new QPushButton(tr("OK"), column);
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), column);
    reset_ = new QPushButton(tr("&Reset"), column);
    auto* help = new QPushButton(tr("&Help"), column);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // `OnReset` is virtual, so a subclass's own reset runs here.
    connect(reset_, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(help, &QPushButton::clicked, this,
            [this] { platform::HelpService::instance().WinHelp(help_context_); });
    column_ = {ok, cancel, reset_, help};
    for (QPushButton* button : column_)
        layout->addWidget(button);
    layout->addStretch();
    return column;
}

// Needs the variations and the button column in place, since it chains what `by_control_` and
// `column_` hold at this moment. The variations are visited by rising control id, whatever order
// they were added in. Without a selected picture the copy and the thumbnail stay null and the
// dialog still opens.
void CComCorrectDlg::Prepare(int thumbnail_control, QWidget* check) {
    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* next) {
        if (previous) setTabOrder(previous, next);
        previous = next;
    };
    for (const auto& [control, button] : by_control_)
        chain(button);
    chain(slider_);
    if (check) chain(check);
    chain(preview_);
    for (QPushButton* button : column_)
        chain(button);

    {
        platform::CWaitCursor wait;
        copy_.reset();
        thumbnail_.reset();
        target_ = GetActiveImageObject();
        if (target_) {
            copy_ = std::make_unique<CComImage>();
            copy_->Copy(*target_);
            RebuildThumbnail(thumbnail_control);
        }
    }
    RenderThumbnails(GetLevel());
}

void CComCorrectDlg::RebuildThumbnail(int control) {
    thumbnail_.reset();
    const CComPreviewButton* button = GetVariation(control);
    if (!copy_ || !button) return;
    // A 92 by 100 button gives a square of 92 - 8 = 84 pixels for the picture to fit in.
    const int side = std::min(button->width(), button->height()) - 2 * kButtonMargin;
    thumbnail_.reset(ResizeImageToFit(copy_->GetImage(kShownImage), side, side));
}

void CComCorrectDlg::RenderThumbnails(int32_t level) {
    platform::CWaitCursor wait;
    // The list is applied once for all the buttons, and each then gets only its own extra step.
    // When no corrected image comes back, the plain thumbnail is shown instead.
    dDirectImagePtr corrected(ApplyCorrectionSteps(thumbnail_.get(), steps_, Monochrome()));
    const dDirectImage* image = corrected ? corrected.get() : thumbnail_.get();
    for (auto& [variation, button] : variations_) {
        button->SetCorrection(variation.step, variation.step ? level : 0);
        button->SetImage(image);
    }
}

void CComCorrectDlg::OnVariation(int32_t step_id) {
    if (step_id == 0) return;
    // The level is stored with the step, so moving the slider later changes the variations on
    // offer but not the steps already picked.
    AddCorrectStep(steps_, CComCorrectStep{step_id, GetLevel()});
    if (PreviewOn()) ApplyForPreview();
    RenderThumbnails(GetLevel());
}

void CComCorrectDlg::OnReset() {
    {
        // The variations are shown once, below, at the level they come back to.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(kInitialLevel);
    }
    // Cleared before the drawing, which reads the list.
    steps_.clear();
    RenderThumbnails(GetLevel());
    // With Preview off the picture was not changed, so there is nothing to put back.
    if (PreviewOn()) RestoreCorrectedObject();
}

void CComCorrectDlg::accept() {
    // With the preview showing the list only the pending step is committed.
    apply(true, !PreviewOn());
    QDialog::accept();
}

void CComCorrectDlg::reject() {
    if (PreviewOn()) RestoreCorrectedObject();
    QDialog::reject();
}

void CComCorrectDlg::apply(bool commit, bool apply) {
    if (!copy_) return;
    platform::CWaitCursor wait;
    // An empty list means the picture should look as it did at opening, so it is restored, which
    // also discards the pending undo step.
    if (!steps_.empty())
        apply_corrections(commit, apply);
    else if (!Monochrome())
        RestoreCorrectedObject();
}

bool CComCorrectDlg::apply_corrections(bool commit, bool apply) {
    if (!target_ || !copy_) {
        message(kCorrectFailedText);
        return false;
    }
    if (apply) {
        // Computed before anything is reported or changed, so a failure leaves the picture and the
        // undo step as they were.
        dDirectImage* image =
            ApplyCorrectionSteps(copy_->GetImage(kShownImage), steps_, Monochrome());
        if (!image) {
            message(kCorrectFailedText);
            return false;
        }
        RECT rect;
        target_->GetBoundRect(rect);
        if (view_) {
            // Made before `SetImage`, while the object still holds its previous image. The cast to
            // the base pointer matters because the LPARAM is a plain integer and can't adjust the
            // address for the receiver.
            auto* action = new CComUndoObject(target_);
            SendMessage(view_, WM_COM_ADDUNDO, 1, LPARAM(static_cast<CQarUndoAction*>(action)));
        }
        target_->SetImage(image);
        RECT after;
        target_->GetBoundRect(after);
        // The union covers the area the object leaves as well as the one it takes, should its
        // bounds change.
        rect = UnionRect(rect, after);
        if (view_)
            SendMessage(view_, WM_COM_OBJECTCHANGED, WPARAM(static_cast<CComDib*>(target_)),
                        LPARAM(&rect));
    }
    // With Preview on this is all that OK sends: the actions were already added by the previews.
    if (commit && view_) SendMessage(view_, WM_COM_COMMITUNDO, 1, 0);
    return true;
}

void CComCorrectDlg::RestoreCorrectedObject() {
    if (!target_ || !copy_) return;
    RECT rect;
    target_->GetBoundRect(rect);
    target_->Copy(*copy_);
    RECT after;
    target_->GetBoundRect(after);
    rect = UnionRect(rect, after);
    if (view_) {
        SendMessage(view_, WM_COM_OBJECTCHANGED, WPARAM(static_cast<CComDib*>(target_)),
                    LPARAM(&rect));
        // Sent after the picture is back; the 0 in place of an action discards the pending step.
        SendMessage(view_, WM_COM_ADDUNDO, 0, 0);
    }
}

void CComCorrectDlg::message(const char* text) {
    if (message_box_) message_box_(tr(text));
}
