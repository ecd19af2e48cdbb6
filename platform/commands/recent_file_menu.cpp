/*
 * Builds the numbered entries of a recent-files menu, ties each to a command id by its position,
 * and hands the actions back to the caller.
 */
#include "platform/commands/recent_file_menu.h"

#include <QAction>
#include <QMenu>

#include <filesystem>

#include "platform/commands/command_actions.h"
#include "platform/save/shown_text.h"

namespace platform {

std::vector<QAction*> InsertRecentFileActions(QMenu& menu, QAction* before,
                                              const std::vector<std::string>& paths,
                                              CommandActions& actions, uint32_t firstId) {
    std::vector<QAction*> made;
    for (size_t i = 0; i < paths.size(); ++i) {
        // The name goes in last, so a "%1" inside it is not replaced.
        const QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(
            QString::fromStdString(std::filesystem::path(paths[i]).filename().string()));
        auto* action = new QAction(text, &menu);
        action->setToolTip(PlainToolTip(QString::fromStdString(paths[i])));
        menu.insertAction(before, action);
        actions.bind(action, firstId + uint32_t(i));
        made.push_back(action);
    }
    // The separator is returned too, so deleting the list removes it; no paths leave the menu
    // untouched.
    if (!made.empty()) made.push_back(menu.insertSeparator(before));
    return made;
}

} // namespace platform
