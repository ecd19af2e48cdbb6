#pragma once
// The frame editing commands of one animation: play, select, insert, delete, duplicate,
// reorder, flip, rotate, move/resize, total time, cut, copy, paste, image files, undo and
// redo. Each command that changes frames makes one undo step. The user's part (file
// dialogs, messages) and the commands whose dialogs live elsewhere (transitions, the
// property dialogs) run through hooks and stay disabled while their hook is empty.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "animator/shell/anm_frame_properties.h"
#include "animator/transitions/transition_frames.h"
#include "platform/clipboard/clipboard_check.h"
#include "platform/commands/command_router.h"

class AnmFrame;
class AttributeFrame;
class CAnmDoc;
class CAnmView;
class ImageFrame;

/// The user's part in the commands and the dialogs they open; empty: the command is disabled.
struct AnmFrameCommandHooks {
    /// The image files to insert, in the order chosen; empty when cancelled.
    std::function<std::vector<std::filesystem::path>()> image_paths;
    /// Before a picture file is read: settles what interrupted saves of it left and asks
    /// about a torn one. What to read (the file, or a copy of its backup), or nothing when
    /// nothing is to be inserted. Without it the file is read as it is.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& file)>
        settle_file;
    /// Runs the transition dialog from the picture `start` to `end` (null when no image
    /// frame follows); on OK moves the generated frames into `frames`, sets `swapped` when
    /// they run from the end back to the start, and returns true.
    std::function<bool(AttributeFrame& attribute, const dDirectImage* start,
                       const dDirectImage* end, TransitionFrames& frames, bool& swapped)>
        add_effect;
    /// The Change Properties at One Time dialog: what to set on the selected image frames,
    /// starting from the first one's values; nothing when cancelled.
    std::function<std::optional<AnmFrameProperties>(const AnmPropertiesContext& context,
                                                    const AnmFrameProperties& initial)>
        change_properties;
    /// The user's part in Save Frame: the path to save a frame under, starting from a
    /// proposed file name (nothing: cancelled), and the failure message.
    std::function<std::optional<std::filesystem::path>(const std::string& proposed)>
        save_frame_path;
    std::function<void(const std::string& text)> message;
    /// Asks for a factor of the total time starting from `seconds`; nothing when cancelled.
    std::function<std::optional<double>(double seconds, bool hadZeroDelays)> total_time_factor;
};

/// The file name Save Frame proposes after `chosen`: the last run of digits counted up,
/// zero-padded to its length ("frame000.gif" gives "frame001.gif"; "anim.gif" "1anim.gif").
std::string NextFrameFileName(const std::string& chosen);

/// Invert Frame Order on a list: every position holding a frame of `selected` (in list
/// order) receives the next of them counted from the end. Others keep their positions.
std::vector<AnmFrame*> InvertedFrameOrder(const std::vector<AnmFrame*>& list,
                                          const std::vector<AnmFrame*>& selected);

class CAnmFrameCommands : public platform::CCmdTarget {
  public:
    CAnmFrameCommands(CAnmDoc& doc, CAnmView& view, AnmFrameCommandHooks hooks);

    void Delete();
    void Duplicate();
    void InsertComments();
    void SelectAll();
    void ReverseSelection();
    void InvertFrameOrder();
    /// axis 0 horizontal, 1 vertical.
    void Flip(int axis);
    /// 90, 180 or 270 degrees clockwise.
    void Rotate(int degrees);
    void ChangeTotalTime();
    /// Sets the properties chosen in the dialog on every selected image frame as one step.
    void ChangeProperties();
    /// Runs the transition dialog between the selected image frame and the next one and
    /// inserts the generated frames between them as one step.
    void AddAnimationEffect();
    /// Inserts the frames of the files chosen through the hook at the insert position as
    /// one step; a file that cannot be read cancels the whole insertion.
    void InsertImage();
    /// Inserts the frames of `paths`; false (nothing inserted, the user told) when one of
    /// them cannot be read.
    bool InsertImageFiles(const std::vector<std::filesystem::path>& paths);
    /// Saves every selected image frame as a GIF of its own, each under a chosen name.
    void SaveFrames();
    void Undo();
    void Redo();

  private:
    void register_play();
    void register_edit();
    void register_transform();
    /// After a play command: the row of the player's frame becomes the only selected one.
    void select_shown_frame();
    std::vector<ImageFrame*> selected_image_frames() const;
    /// Selection rule A: two rows, or one that is not the attribute frame.
    bool has_deletable_selection() const;
    bool has_selected_image_frame() const;

    CAnmDoc& m_doc;
    CAnmView& m_view;
    AnmFrameCommandHooks m_hooks;
    /// Whether Paste has frames to take, asked of the clipboard only after it changed.
    platform::ClipboardCheck m_canPaste;
};
