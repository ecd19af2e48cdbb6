// The Composer program: starts the application object on a Qt application and runs the
// event loop until the main window closes.
#include <cstdlib>
#include <string>
#include <vector>

#include "composer/shell/composer_app.h"
#include "composer/shell/display_check.h"
#include "composer/shell/installed_data_check.h"
#include "platform/program_start.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

int main(int argc, char** argv) {
    return platform::RunProgram(
        argc, argv,
        {"tramlight4-composer", "composer", "the Composer",
         [](const std::vector<std::string>& arguments) {
             return MissingDisplayMessage(
                 ChosenQtPlatform(arguments, environment("QT_QPA_PLATFORM")),
                 environment("DISPLAY"), environment("WAYLAND_DISPLAY"));
         },
         CheckComposerData, platform::RunApplication<CComposerApp>});
}
