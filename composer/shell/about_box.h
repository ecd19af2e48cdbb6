#pragma once
// The About box of the Composer: the program's name and version, what it is for and where
// it is installed.

#include <QMessageBox>

#include <memory>

/// The box, not yet shown. It is wide enough that a window manager can show its whole title
/// beside the title bar's buttons.
std::unique_ptr<QMessageBox> MakeAboutBox(QWidget* parent);

/// Runs the box modally.
void ShowAboutBox(QWidget* parent);
