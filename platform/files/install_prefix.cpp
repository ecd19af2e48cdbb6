/*
 * Finds the installation root from the running program's own location, falling back to the prefix
 * fixed at build time.
 */
#include "platform/files/install_prefix.h"

#include <system_error>

namespace platform {

std::filesystem::path InstallationOfProgram(const std::filesystem::path& program) {
    const std::filesystem::path folder = program.parent_path();
    // For /opt/suite/bin/app the folder is /opt/suite/bin and the result /opt/suite;
    // /opt/suite/app gives an empty path.
    if (folder.filename() != "bin") return {};
    return folder.parent_path();
}

std::string ConfiguredInstallPrefix() {
    return TRAMLIGHT_INSTALL_PREFIX;
}

std::string InstallPrefix() {
    // The program does not move while it runs: look once.
    static const std::string prefix = [] {
        std::error_code error;
        const std::filesystem::path program =
            std::filesystem::read_symlink("/proc/self/exe", error);
        const std::filesystem::path installation =
            error ? std::filesystem::path() : InstallationOfProgram(program);
        return installation.empty() ? ConfiguredInstallPrefix() : installation.string();
    }();
    return prefix;
}

} // namespace platform
