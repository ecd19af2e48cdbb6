// The Animator program: starts the application object on a Qt application and runs the
// event loop until the main window closes.
#include "animator/shell/anm_app.h"
#include "animator/shell/anm_installed_data.h"
#include "platform/start/program_start.h"

int main(int argc, char** argv) {
    return platform::RunProgram(argc, argv,
                                {"tramlight4-animator", "animator", "the Animator",
                                 "a GIF animation", CheckAnimatorData,
                                 platform::RunApplication<CAnmApp>});
}
