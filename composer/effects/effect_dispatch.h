#pragma once
// The operations through which every effect user changes the document: the options
// dispatcher, applying an effect to an image object as one undoable step with progress
// and Escape cancel, and restoring an object from the copy a dialog took before its
// previews. The windows these operations talk to (the active view, the main frame's
// progress target, the message box, the options dialogs) are reached through the effect
// host that the shell installs; without an active view, the undo steps go straight to the
// active document when its canvas holds the object, and nothing is repainted or shown.

#include <cstdint>
#include <functional>

#include "core/model/geometry.h"
#include "core/model/image.h"
#include "platform/messages/message_bus.h"

class CComImage;
class kroEffect;

/// String 9219, shown when an effect fails (not when the user cancels it with Escape).
inline constexpr const char* kEffectFailedText = "The effect was not executed correctly.";

/// What the effect operations need of the program's windows. Every member may be empty.
struct EffectHost {
    /// The active canvas view (main frame, active frame, active view), or null.
    std::function<platform::MessageTarget*()> active_view;
    /// Names the window that hears of a user cancel during the run (null clears it).
    std::function<void(platform::MessageTarget*)> set_progress_target;
    /// Shows a message box with an OK button.
    std::function<void(const char* text)> message_box;
    /// Runs the modal options dialog of a template id for an effect id: IDOK 1, IDCANCEL 2,
    /// or -1 when the dialog cannot be created.
    std::function<int(int32_t effect_id, int32_t dialog)> run_options_dialog;
};

/// Installs the host (replacing the earlier one).
void SetEffectHost(EffectHost host);

/// -1 for an id outside 1..41; 1 for the effects without options (29, 30, 31, 33, 34)
/// and for Cross (21), whose modeless dialog the main frame shows (WM_COM_SHOWTOOLPANE 8);
/// otherwise the result of the effect's modal options dialog (-1 without one).
int RunEffectOptions(int32_t id);
/// False for 0, 29, 30, 31, 33 and 34; true for every other value.
bool HasEffectOptions(int32_t id);

/// A new image holding `image` with effect `id` at its default parameters and `scale`; null
/// for a null image, an unknown id or a failed effect.
dDirectImage* ApplyEffectToImage(const dDirectImage* image, int32_t id, float scale);

/// Runs `effect` on the shown image of `source` and makes the result the image of `object`
/// as one undo action of the document's pending step. `source` is `object` for a direct
/// apply, or the copy a dialog took before its previews. With `apply` off nothing runs
/// (a call that only commits). With `commit` the pending step is closed afterwards. Id 42
/// (drop shadow) moves the object so that the picture stays at (x, y). `dialog` (may be
/// null) is told when a run ends (WM_COM_PROGRESS 2). False, with nothing changed, for a
/// missing object or source or a failed or cancelled effect; every case but the cancel
/// shows the message box.
bool ApplyEffectToObject(CComImage* object, CComImage* source, int32_t id, kroEffect* effect,
                         platform::MessageTarget* dialog, bool commit, bool apply, int32_t x,
                         int32_t y);

/// Puts the backup's images, quad and alpha back into the object, moves its top-left to
/// `point` when one is given, repaints and discards the pending undo step (the previews'
/// actions). Nothing happens without an object or a backup.
void RestoreObject(CComImage* object, const CComImage* backup, const dPoint* point);
