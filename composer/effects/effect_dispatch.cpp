#include "composer/effects/effect_dispatch.h"

#include <memory>
#include <utility>

#include "composer/document/active_document.h"
#include "composer/document/com_image.h"
#include "composer/document/com_rect.h"
#include "composer/document/composer_doc.h"
#include "composer/document/undo_actions.h"
#include "composer/effects/effect_factory.h"
#include "composer/effects/effect_table.h"
#include "composer/progress/report_progress.h"
#include "composer/res/com_messages.h"
#include "platform/messages/main_window.h"
#include "toolkit/effects/kro_effect.h"
#include "toolkit/effects/shadow_effect.h"

using platform::LPARAM;
using platform::MessageTarget;
using platform::SendMessage;
using platform::WPARAM;

namespace {

EffectHost& host() {
    static EffectHost instance;
    return instance;
}

MessageTarget* active_view() {
    return host().active_view ? host().active_view() : nullptr;
}

void set_progress_target(MessageTarget* target) {
    if (host().set_progress_target) host().set_progress_target(target);
}

/// The end of a run that changed nothing, for the main window (whose gauge would otherwise
/// stay up) and the dialog; a failure also gets its message box. A run the user cancelled
/// with Escape did what the user asked: the status bar's cancel text says enough.
bool report_failure(MessageTarget* dialog, bool cancelled = false) {
    if (!cancelled && host().message_box) host().message_box(kEffectFailedText);
    SendMessage(platform::GetMainWindow(), WM_COM_PROGRESS, kProgressDone, 0);
    if (dialog) SendMessage(dialog, WM_COM_PROGRESS, kProgressDone, 0);
    return false;
}

/// Id 0 and the table's effects without an options dialog; ids outside the table (the drop
/// shadow, the button) have dialogs of their own.
bool without_options(int32_t id) {
    const EffectInfo* info = FindEffectInfo(id);
    return id == 0 || (info && info->dialog == 0);
}

/// Runs the effect on the source's shown image with the Escape-cancellable progress; the
/// monitor is on the image only for the run.
dDirectImage* run_effect(CComImage& source, kroEffect& effect, MessageTarget* dialog) {
    ProgressCancelFlag = 0;
    set_progress_target(dialog);
    dDirectImage* image = source.GetImage(kShownImage);
    const dMonitorArg monitor(&ReportProgressEsc, &ProgressCancelFlag);
    if (image) image->set_monitor_arg(&monitor);
    dDirectImage* result = effect.apply(image);
    if (image) image->set_monitor_arg(nullptr);
    set_progress_target(nullptr);
    if (result) result->set_monitor_arg(nullptr);
    return result;
}

/// The document whose canvas holds the object when no view takes the undo actions (the
/// program's windows are not there, or none is active); null for an object of no canvas,
/// such as a dialog's own copy.
CComposerDoc* owning_document(CComImage* object) {
    CComposerDoc* doc = GetActiveDocument();
    return doc && doc->GetObjectStack().Contains(object) ? doc : nullptr;
}

/// Records the object as it is now, before the run's result replaces its picture: through
/// the active view, else straight into the document that holds it, so that no change of a
/// canvas object goes without its undo step.
void record_change(CComImage* object, MessageTarget* view) {
    auto action = std::make_unique<CComUndoObject>(object);
    if (view) {
        SendMessage(view, WM_COM_ADDUNDO, 1,
                    LPARAM(static_cast<CQarUndoAction*>(action.release())));
    } else if (CComposerDoc* doc = owning_document(object)) {
        doc->AddUndoAction(std::move(action));
    }
}

void commit_changes(CComImage* object, MessageTarget* view) {
    if (view)
        SendMessage(view, WM_COM_COMMITUNDO, 1, 0);
    else if (CComposerDoc* doc = owning_document(object))
        doc->CommitUndo();
}

} // namespace

void SetEffectHost(EffectHost host_in) {
    host() = std::move(host_in);
}

int RunEffectOptions(int32_t id) {
    const EffectInfo* info = FindEffectInfo(id);
    if (!info) return -1;
    if (id == kEffectIdCross) {
        SendMessage(platform::GetMainWindow(), WM_COM_SHOWTOOLPANE, kPaneCross, 0);
        return 1;
    }
    if (without_options(id)) return 1;
    if (!host().run_options_dialog) return -1;
    return host().run_options_dialog(id, info->dialog);
}

bool HasEffectOptions(int32_t id) {
    return !without_options(id);
}

dDirectImage* ApplyEffectToImage(const dDirectImage* image, int32_t id, float scale) {
    if (!image) return nullptr;
    std::unique_ptr<kroEffect> effect(CreateEffect(id));
    if (!effect) return nullptr;
    effect->set_scale(scale);
    return effect->apply(image);
}

bool ApplyEffectToObject(CComImage* object, CComImage* source, int32_t id, kroEffect* effect,
                         MessageTarget* dialog, bool commit, bool apply, int32_t x, int32_t y) {
    if (!object || !source || (apply && !effect)) return report_failure(dialog);
    dDirectImage* result = apply ? run_effect(*source, *effect, dialog) : nullptr;
    if (apply && !result) return report_failure(dialog, ProgressCancelFlag != 0);
    MessageTarget* view = active_view();
    if (result) {
        RECT rect;
        object->GetBoundRect(rect);
        record_change(object, view);
        object->SetImage(result);
        if (id == kEffectIdShadow) {
            if (const auto* shadow = dynamic_cast<const kroEffectShadow*>(effect)) {
                object->MoveTo(x - shadow->position_x, y - shadow->position_y);
                RECT moved;
                object->GetBoundRect(moved);
                rect = UnionRect(rect, moved);
            }
        }
        if (view) SendMessage(view, WM_COM_OBJECTCHANGED, WPARAM(object), LPARAM(&rect));
        SendMessage(platform::GetMainWindow(), WM_COM_PROGRESS, kProgressDone, 0);
        if (dialog) SendMessage(dialog, WM_COM_PROGRESS, kProgressDone, 0);
    }
    if (commit) commit_changes(object, view);
    return true;
}

void RestoreObject(CComImage* object, const CComImage* backup, const dPoint* point) {
    if (!object || !backup) return;
    RECT rect;
    object->GetBoundRect(rect);
    object->Copy(*backup);
    if (point) {
        object->MoveTo(point->x, point->y);
        RECT moved;
        object->GetBoundRect(moved);
        rect = UnionRect(rect, moved);
    }
    if (MessageTarget* view = active_view()) {
        SendMessage(view, WM_COM_OBJECTCHANGED, WPARAM(object), LPARAM(&rect));
        SendMessage(view, WM_COM_ADDUNDO, 0, 0);
    } else if (CComposerDoc* doc = owning_document(object)) {
        doc->DiscardUndo();
    }
}
