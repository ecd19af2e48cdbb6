#pragma once
// The start of a program, the same for the Composer and the Animator: the usage for "--help",
// quiet library threads, the check for a display (a program that cannot open its windows
// says why and ends with status 2), the Qt
// application with the program's desktop name, icon and manual, the installation
// check, then the program's application object, which opens the main window with the first
// file of the command line (or a new document), and the event loop until the window closes.

#include <QApplication>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "platform/start/installed_data.h"

namespace platform {

/// What differs between the programs' starts.
struct ProgramStart {
    /// The desktop file's name and the themed icon's ("tramlight4-composer").
    std::string desktop_name;
    /// The manual the help service opens ("composer").
    std::string book;
    /// The program as messages name it ("the Composer").
    std::string program_words;
    /// The file it opens from the command line, as its usage names it.
    std::string file_words;
    /// The program's installed data, checked once Qt runs.
    std::function<std::vector<InstalledPiece>()> installed_data;
    /// Makes the application object, runs the event loop and gives the exit status.
    std::function<int(const QStringList&)> run;
};

/// Starts the program of `start` and gives its exit status.
int RunProgram(int argc, char** argv, const ProgramStart& start);

/// The `run` of an application class with InitInstance and ExitInstance: a start that cannot
/// open the main window ends with status 1.
template <class App> int RunApplication(const QStringList& arguments) {
    App application;
    if (!application.InitInstance(arguments)) return 1;
    const int result = QApplication::exec();
    application.ExitInstance();
    return result;
}

} // namespace platform
