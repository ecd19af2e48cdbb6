#pragma once
// The search over a manual's pages: the pages that hold every word asked for, best first.

#include <QString>

#include <filesystem>
#include <vector>

namespace platform {

/// One page found by a search: its file, its title and how often the words occur in it.
struct HelpHit {
    std::filesystem::path page;
    QString title;
    int hits = 0;
};

/// The title of a page: the text of its first "# " heading, else its file name.
QString HelpPageTitle(const std::filesystem::path& page);

/// The Markdown pages of `folder` that hold every word of `query` (case-insensitive), most
/// occurrences first, then by title. A query without words finds nothing.
std::vector<HelpHit> SearchHelpPages(const std::filesystem::path& folder, const QString& query);

} // namespace platform
