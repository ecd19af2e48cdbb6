#pragma once
// The Close and Help buttons of a tool bar that the main frame docks (the Red Eyes bar, the
// Effect Palette).

#include <QAbstractButton>
#include <QWidget>

#include <cstdint>

/// Close hides the dock window that holds `bar` (the bar itself when nothing docks it), so
/// that the bar's own hide handling runs; Help opens the help page of `help_context`.
void ComConnectBarButtons(QWidget* bar, QAbstractButton* close, QAbstractButton* help,
                          uint32_t help_context);
