// The Composer program: starts the application object on a Qt application and runs the
// event loop until the main window closes.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "composer/shell/composer_app.h"

namespace {

/// Qt ends the process with an obscure message when it finds no display; say plainly what
/// to do instead.
bool display_available() {
    if (std::getenv("QT_QPA_PLATFORM"))
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

int main(int argc, char** argv) {
    if (!display_available()) {
        std::fprintf(stderr,
                     "Composer: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Start it from a desktop session, or give it a virtual display:\n"
                     "    xvfb-run -a bash scripts/run.sh\n"
                     "(Debian package xvfb), or connect with 'ssh -X' to forward your display.\n");
        return 2;
    }
    QApplication app(argc, argv);
    CComposerApp composer;
    if (!composer.InitInstance(QApplication::arguments()))
        return 1;
    const int result = QApplication::exec();
    composer.ExitInstance();
    return result;
}
