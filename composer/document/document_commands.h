#pragma once
// The composer's menu and toolbar commands that act on the document: each command with the
// rule that enables it and the handler that runs it. The handlers gather the selection,
// record the undo actions, call the document's operations and commit one undo step; every
// enable rule also needs the document's commands-enabled flag, so all are greyed while the
// canvas picks a point. A handler guards itself with its enable rule, so a command that
// arrives while disabled (through an accelerator) does nothing.
//
// The dialogs and services a command needs come in as hooks from the program: a command
// whose hook is missing stays disabled (the save wizard and the object wizards until they
// exist).

#include <QMimeData>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/model/image.h"

class CComDib;
class CComposerDoc;

/// The command ids of the document's commands.
enum ComDocCommand : uint32_t {
    kCmdSaveObject = 33001,
    kCmdSaveWizard = 33002,
    kCmdExport = 33004,
    kCmdDelete = 33100,
    kCmdDuplicate = 33101,
    kCmdPasteFile = 33102,
    kCmdCancelSelection = 33104,
    kCmdSelectNext = 33105,
    kCmdSelectPrevious = 33106,
    kCmdLogoWizard = 33300,
    kCmdButtonWizard = 33301,
    kCmdFrameWizard = 33302,
    kCmdMoveToHead = 33303,
    kCmdMoveToEnd = 33304,
    kCmdMoveForward = 33305,
    kCmdMoveBackward = 33306,
    kCmdFlipHorizontally = 33307,
    kCmdFlipVertically = 33308,
    kCmdRotate90Right = 33309,
    kCmdRotate180 = 33310,
    kCmdRotate90Left = 33311,
    kCmdAlign = 33312,
    kCmdCombine = 33313,
    kCmdRasterize = 33314,
    kCmdFitInSize = 33315,
    kCmdCopy = 57634,
    kCmdCut = 57635,
    kCmdPaste = 57637,
    kCmdSelectAll = 57642,
    kCmdUndo = 57643,
    kCmdRedo = 57644,
};

/// What the Paste File dialog answers: the chosen file and the final state of its preview
/// switch.
struct ComPasteFileChoice {
    std::filesystem::path path;
    bool preview = true;
};

/// The dialogs and services of the program that the commands use.
struct ComCommandHooks {
    /// A save dialog with the title (string id and text); `with_document` offers the
    /// document file type besides the image types. Nothing when cancelled.
    std::function<std::optional<std::filesystem::path>(int title_id, const std::string& title,
                                                       bool with_document)>
        save_file;
    /// The Paste File dialog on the initial folder (empty: the dialog's own) with the
    /// preview switch as given. Nothing when cancelled.
    std::function<std::optional<ComPasteFileChoice>(const std::string& folder, bool preview)>
        paste_file;
    /// Before a picture file is read into the document: settles what interrupted saves of it
    /// left and asks about a torn one. What to read (the file, or a copy of its backup), or
    /// nothing when nothing is to be read. Without it the file is read as it is.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& file)>
        settle_file;
    /// The Align Objects dialog: the chosen mode 0 to 8, nothing when cancelled.
    std::function<std::optional<int>()> align_dialog;
    /// The save wizard with the canvas image and the objects' image (either may be null;
    /// both are the wizard's).
    std::function<void(dDirectImage* canvas, dDirectImage* objects)> save_wizard;
    /// The object wizard of kind 1 logo, 2 button, 3 photo frame: the new object (the
    /// caller's) on Finish, null when cancelled.
    std::function<CComDib*(int kind)> object_wizard;
    /// After a dialog (an object wizard, Paste File) put a new object on the canvas, selected:
    /// the canvas takes the keyboard, so the arrow keys move the new object.
    std::function<void()> object_placed;
    /// The clipboard's current data (may be null).
    std::function<const QMimeData*()> clipboard;
    /// Whether the clipboard holds data Paste takes; the update pass asks it often, so it
    /// answers without asking the clipboard's owner each time.
    std::function<bool()> can_paste;
    /// Shows or ends the wait cursor around long commands.
    std::function<void(bool on)> wait_cursor;
    /// Shows a message (string id and text).
    std::function<void(int id, const std::string& text)> message;
};

/// String id and text of the message shown when a save fails.
inline constexpr int kFailSaveFileMessage = 9051;
inline constexpr const char* kFailSaveFileText = "Fail to save the file.";

class CComDocCommands {
  public:
    CComDocCommands(CComposerDoc& document, ComCommandHooks hooks);

    /// Whether `id` is one of the document's commands.
    static bool Handles(uint32_t id);
    /// The command's enable rule (false for ids it does not handle).
    bool IsEnabled(uint32_t id) const;
    /// Runs the command when it is enabled; false when it is not or is no document command.
    bool Run(uint32_t id);

    ComCommandHooks& hooks() { return hooks_; }

  private:
    void save_object();
    void save_wizard();
    void export_canvas();
    void delete_selection();
    void duplicate();
    void paste_file();
    void select_next(bool next);
    void select_all();
    void wizard(int kind);
    void arrange(uint32_t id);
    void align();
    void combine();
    void rasterize();
    void fit_in_size();
    void undo(bool redo);
    /// The failed save's message, with the file and its cause on a line of their own.
    void show_failure(const std::filesystem::path& file, const std::string& cause) const;
    void wait(bool on) const;
    void placed() const;

    CComposerDoc& doc_;
    ComCommandHooks hooks_;
};
