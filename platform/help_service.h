#pragma once
// Help by context id. A request opens the installed page of its context in the desktop's
// browser when there is one, and is remembered either way, so that tests and callers can
// see which context a window asked for.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace platform {

/// Help commands, numbered as the help system numbers them.
inline constexpr uint32_t HELP_CONTEXT = 0x0001;
inline constexpr uint32_t HELP_QUIT = 0x0002;
inline constexpr uint32_t HELP_FINDER = 0x000B;

/// One help request: the command and its data (the context id for HELP_CONTEXT).
struct HelpRequest {
    uint32_t command = 0;
    uint32_t data = 0;
    bool operator==(const HelpRequest&) const = default;
};

class HelpService {
  public:
    using Opener = std::function<bool(const std::filesystem::path& page)>;

    static HelpService& instance();

    /// The folder of the help pages: "help" below the install prefix unless set.
    const std::filesystem::path& folder() const { return folder_; }
    void set_folder(std::filesystem::path folder) { folder_ = std::move(folder); }
    /// The page of a context: its id in hexadecimal, "<folder>/20080.html"; the contents
    /// page is "<folder>/index.html".
    std::filesystem::path page(uint32_t context) const;

    /// Shows the page of a context (HELP_CONTEXT) or the contents (HELP_FINDER); HELP_QUIT
    /// and other commands open nothing. True when a page was opened.
    bool WinHelp(uint32_t data, uint32_t command = HELP_CONTEXT);

    /// Why a request that `WinHelp` could not show failed, for the user: its page is
    /// missing (no help installed) or nothing could show it.
    std::string FailureText(uint32_t data, uint32_t command = HELP_CONTEXT) const;

    /// The last request, {0, 0} before the first.
    HelpRequest last_request() const { return last_; }

    /// Replaces how a page is opened (by default the desktop's handler for the file).
    void set_opener(Opener opener) { opener_ = std::move(opener); }

  private:
    HelpService();
    /// The page a request shows; empty for a command that shows none.
    std::filesystem::path target(uint32_t data, uint32_t command) const;

    std::filesystem::path folder_;
    Opener opener_;
    HelpRequest last_;
};

} // namespace platform
