/*
 * Converts the program name and its arguments from UTF-8 to Qt strings and starts the process
 * without waiting for it.
 */
#include "platform/files/process_start.h"

#include <QProcess>
#include <QStringList>

namespace platform {

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList args;
    for (const auto& a : arguments)
        args << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), args);
}

} // namespace platform
