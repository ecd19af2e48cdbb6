// The Composer program: starts the application object on a Qt application and runs the
// event loop until the main window closes.
#include "composer/shell/composer_app.h"
#include "composer/shell/installed_data_check.h"
#include "platform/start/program_start.h"

int main(int argc, char** argv) {
    return platform::RunProgram(argc, argv,
                                {"tramlight4-composer", "composer", "the Composer",
                                 "a document (*.mif) or a picture", CheckComposerData,
                                 platform::RunApplication<CComposerApp>});
}
