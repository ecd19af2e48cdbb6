#pragma once
// The main window's placement and its bars' layout in the section "Window" of the program's
// key, read at creation and written at close.

#include <QByteArray>
#include <QMargins>
#include <QRect>

#include <optional>

#include "platform/settings/window_placement.h"

/// Show commands as the placement stores them.
inline constexpr uint32_t SW_SHOWNORMAL = 1;
inline constexpr uint32_t SW_SHOWMINIMIZED = 2;
inline constexpr uint32_t SW_SHOWMAXIMIZED = 3;
inline constexpr uint32_t SW_SHOW = 5;
/// Placement flag: a minimised window comes back maximised.
inline constexpr uint32_t WPF_RESTORETOMAXIMIZED = 2;

/// Writes "Flags", "ShowCmd", the minimised and maximised positions and the normal
/// rectangle, in that order.
void StorePlacement(const platform::WindowPlacement& placement);
/// The stored placement with show command 1, only when the stored normal rectangle is not
/// empty (the first start has none) and no side is longer than 16384 pixels.
std::optional<platform::WindowPlacement> LoadStoredPlacement();
/// The show command the program starts with: the stored "ShowCmd", 5 when there is none.
uint32_t LoadStartShowCommand();

/// The bars' layout (which are shown, docked or floating, and where) under
/// "Window\Bar State"; an absent or unreadable value gives an empty array.
void StoreBarState(const QByteArray& state);
QByteArray LoadBarState();

/// A window's client rectangle moved, and shrunk where it must be, so that with its frame
/// (title bar and borders) around it the window lies inside the screen's `available` area:
/// a placement stored without a window manager would otherwise put the title bar above the
/// screen.
QRect KeepOnScreen(const QRect& client, const QRect& available, const QMargins& frame);
/// The client rectangle of a first window that wants `wanted`: at least three quarters of
/// the available area each way, as large as that area allows with the frame around it, and
/// centred in it.
QRect FirstPlacement(const QSize& wanted, const QRect& available, const QMargins& frame);
