#pragma once
// Help by context id. Each program has its own manual (a "book"): a folder of Markdown pages
// below the install prefix, one page per help context, named after the context's id in
// hexadecimal ("2008d-new-canvas.md"), with "contents.md" and "index.md" beside them. A
// request opens the page of its context in the program's help window when the page is
// installed, and is remembered either way, so that tests and callers can see which context a
// window asked for.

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

/// The page of a context in a book folder: the Markdown file whose name is the context's id
/// in lowercase hexadecimal, alone or followed by '-' and words ("2008d.md",
/// "2008d-new-canvas.md"); empty when the folder has none.
std::filesystem::path FindHelpPage(const std::filesystem::path& folder, uint32_t context);

class HelpService {
  public:
    using Opener = std::function<bool(const std::filesystem::path& page)>;

    static HelpService& instance();

    /// Shows the manual of a program: "<install prefix>/help/<book>".
    void UseBook(const std::string& book);
    /// The folder of the pages: "help" below the install prefix until a book is chosen.
    const std::filesystem::path& folder() const { return folder_; }
    void set_folder(std::filesystem::path folder) { folder_ = std::move(folder); }
    /// The installed page of a context; empty when there is none.
    std::filesystem::path page(uint32_t context) const { return FindHelpPage(folder_, context); }
    /// The contents page and the index of the book.
    std::filesystem::path contents() const { return folder_ / "contents.md"; }
    std::filesystem::path index() const { return folder_ / "index.md"; }

    /// Shows the page of a context (HELP_CONTEXT) or the contents (HELP_FINDER); HELP_QUIT
    /// and other commands open nothing. True when a page was opened.
    bool WinHelp(uint32_t data, uint32_t command = HELP_CONTEXT);

    /// Why a request that `WinHelp` could not show failed, for the user: its page is
    /// missing (no help installed) or nothing could show it.
    std::string FailureText(uint32_t data, uint32_t command = HELP_CONTEXT) const;

    /// The last request, {0, 0} before the first.
    HelpRequest last_request() const { return last_; }

    /// Replaces how a page is opened (by default the program's help window).
    void set_opener(Opener opener) { opener_ = std::move(opener); }

  private:
    HelpService();
    /// The page a request shows; empty for a command that shows none or a missing page.
    std::filesystem::path target(uint32_t data, uint32_t command) const;

    std::filesystem::path folder_;
    Opener opener_;
    HelpRequest last_;
};

} // namespace platform
