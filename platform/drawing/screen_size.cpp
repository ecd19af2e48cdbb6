/*
 * Answers the screen size from a process-wide override first, then from Qt, then from a fixed
 * fallback.
 */
#include "platform/drawing/screen_size.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {
constexpr ScreenSize kNoScreen{1024, 768};
ScreenSize forced_size;

bool is_set(ScreenSize size) {
    return size.width > 0 && size.height > 0;
}
} // namespace

ScreenSize PrimaryScreenSize() {
    if (is_set(forced_size)) return forced_size;
    // The cast gives null both without an application object and with one that is not a GUI
    // application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return kNoScreen;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return kNoScreen;
    const QSize size = screen->geometry().size();
    return {size.width(), size.height()};
}

void ForceScreenSize(ScreenSize size) {
    forced_size = is_set(size) ? size : ScreenSize{};
}

// Saves the override itself, not the reported size, so that nested scopes unwind to the real
// screen when nothing was forced before.
ScopedScreenSize::ScopedScreenSize(ScreenSize size) : previous_(forced_size) {
    ForceScreenSize(size);
}

ScopedScreenSize::~ScopedScreenSize() {
    ForceScreenSize(previous_);
}

} // namespace platform
