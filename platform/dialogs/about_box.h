#pragma once
// The About box of a program of the suite: its icon, name and version and what it is for.

#include <QMessageBox>

#include <memory>

/// The box, not yet shown. It is wide enough that a window manager can show its whole title
/// beside the title bar's buttons.
/// `description` says what the program is for.
std::unique_ptr<QMessageBox> MakeAboutBox(QWidget* parent, const QString& description);

/// Runs the box modally.
void ShowAboutBox(QWidget* parent, const QString& description);
