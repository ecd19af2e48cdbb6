#pragma once
// The document's commands in the command route of the composer: a command target that
// runs each document command and enables its menu items and buttons by the command's rule.
// The dialogs the commands ask for are the program's own (Align Objects, the preview file
// dialog, a save dialog); the save wizard and the object wizards plug in later through the
// hooks and keep their commands disabled until then.

#include <QWidget>

#include "composer/document/document_commands.h"
#include "platform/commands/command_router.h"

class CComposerDoc;

class CComDocCommandTarget : public platform::CCmdTarget {
  public:
    /// Commands on `document`, with dialogs parented by `parent` (both outlive it).
    CComDocCommandTarget(CComposerDoc& document, QWidget* parent);

    CComDocCommands& Commands() { return commands_; }

    /// Every document command, enabled by its rule.
    bool OnCommand(uint32_t id) override;
    bool OnUpdateCommand(platform::CCmdUI& ui) override;
    bool HasCommandHandler(uint32_t id) const override;

  private:
    CComDocCommands commands_;
};

/// The dialogs of the document commands, as the program shows them.
ComCommandHooks DefaultCommandHooks(QWidget* parent);
