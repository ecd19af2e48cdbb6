/*
 * Reports the sample animations and the main window's help page as installed pieces, in that
 * order. The samples are found by counting files in the sample folder, the page through the
 * platform's own check.
 */
#include "animator/shell/anm_installed_data.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_startup_dialog.h"

namespace {

/// The GIF files of the sample folder, which "Open Sample File" lists.
platform::InstalledPiece samples_piece() {
    const std::string folder = SampleFolder();
    size_t count = 0;
    // With an error code a missing folder gives a count of zero instead of an exception.
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        // Kept apart from `error`, so an entry that cannot be examined is skipped without ending
        // the walk.
        std::error_code kind_error;
        if (it->path().extension() == ".gif" && it->is_regular_file(kind_error)) ++count;
    }
    if (count == 0) return {"Open Sample File", folder, "no sample animations", false};
    return {"Open Sample File", folder, std::to_string(count) + " sample animations", true};
}

} // namespace

std::vector<platform::InstalledPiece> CheckAnimatorData() {
    return {samples_piece(),
            platform::CheckHelpPage("Help (F1 in the main window)", kAnmHelpContextMainFrame)};
}
