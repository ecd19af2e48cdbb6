// The prompts of the real main window: the status bar says what a menu item, a toolbar
// button or a bar's control does while the pointer is on it or the item is highlighted.

#include <QMenuBar>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "composer_session.h"

namespace {

using Prompts = ComposerSession;

/// What the pointer entering `widget` shows in the frame's status bar.
QString prompt_on_entering(CMainFrame& frame, QWidget& widget) {
    frame.statusBar()->clearMessage();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&widget, &enter);
    const QString shown = frame.statusBar()->currentMessage();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
    return shown;
}

TEST_F(Prompts, MenuItemsToolbarButtonsAndBarControlsShowTheirPrompts) {
    frame()->show();
    settle();
    // Every command of the menus and of the two toolbars has a prompt.
    std::function<void(const QMenu*)> check = [&](const QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->menu()) {
                check(action->menu());
                continue;
            }
            if (action->isSeparator() || action->data().isValid()) continue; // recent files
            EXPECT_FALSE(action->statusTip().isEmpty()) << action->text().toStdString();
        }
    };
    for (QAction* title : frame()->menuBar()->actions())
        check(title->menu());

    // A highlighted menu item: the Save Wizard's prompt.
    QAction* file_title = frame()->menuBar()->actions().value(0);
    QMenu* file = file_title->menu();
    QAction* wizard = nullptr;
    for (QAction* action : file->actions())
        if (action->text().startsWith("Save for")) wizard = action;
    ASSERT_NE(wizard, nullptr);
    frame()->menuBar()->setActiveAction(file_title);
    file->setActiveAction(wizard);
    EXPECT_EQ(frame()->statusBar()->currentMessage(), "Use save wizard for Web Images.");
    file->close();

    // The pointer on a toolbar button.
    for (QToolBar* bar : {frame()->StandardToolBar(), frame()->ImageToolBar()})
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            QAction* action = button->defaultAction();
            if (!action || !action->isVisible() || action->isSeparator()) continue;
            EXPECT_FALSE(action->statusTip().isEmpty()) << action->text().toStdString();
            EXPECT_EQ(prompt_on_entering(*frame(), *button), action->statusTip())
                << action->text().toStdString();
        }

    // The pointer on a control of a bar: the Red Eyes bar's level.
    QDockWidget* red_eyes = frame()->GetBar(FrameBar::RedEyes);
    red_eyes->show();
    settle();
    QSlider* level = nullptr;
    for (QSlider* slider : red_eyes->findChildren<QSlider*>())
        if (slider->statusTip() == "Set the degree of effect.") level = slider;
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(prompt_on_entering(*frame(), *level), "Set the degree of effect.");
}

} // namespace
