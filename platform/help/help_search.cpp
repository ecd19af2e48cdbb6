/*
 * Searches a folder of Markdown files by reading each page anew, with no index kept between
 * searches. Each page is lowercased and stripped of link targets, then every query word is counted
 * in it. Pages that lack a word are dropped, and the rest are sorted by their total count.
 */
#include "platform/help/help_search.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace platform {
namespace {

/// Pages are short; a larger file is read only up to this many bytes.
constexpr qint64 kMaxPageBytes = 1 << 20;

// A file that cannot be opened reads as empty, so its title falls back to the file name and no
// word matches it.
QString read_page(const std::filesystem::path& page) {
    QFile file(QString::fromStdString(page.string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.read(kMaxPageBytes));
}

QString title_of(const QString& text, const std::filesystem::path& page) {
    // The space matters: "## Tools" is no title.
    for (const QString& line : text.split(u'\n'))
        if (line.startsWith(QStringLiteral("# "))) return line.mid(2).trimmed();
    return QString::fromStdString(page.stem().string());
}

} // namespace

QString HelpPageTitle(const std::filesystem::path& page) {
    return title_of(read_page(page), page);
}

std::vector<HelpHit> SearchHelpPages(const std::filesystem::path& folder, const QString& query) {
    const QStringList words =
        query.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    std::vector<HelpHit> found;
    if (words.isEmpty()) return found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().extension() != ".md" || !it->is_regular_file(ec)) continue;
        const QString text = read_page(it->path());
        // Words count where a reader sees them: not in the file names of links and pictures.
        static const QRegularExpression targets(QStringLiteral("\\]\\([^)]*\\)"));
        // "[New canvas](2008d-new-canvas.md)" becomes "[new canvas]", so "canvas" counts once, not
        // twice.
        const QString lower = QString(text).replace(targets, QStringLiteral("]")).toLower();
        int hits = 0;
        bool every = true;
        for (const QString& word : words) {
            // Counts substrings, so "can" also matches inside "canvas".
            const int count = int(lower.count(word));
            every = every && count > 0;
            hits += count;
        }
        if (every) found.push_back({it->path(), title_of(text, it->path()), hits});
    }
    std::sort(found.begin(), found.end(), [](const HelpHit& a, const HelpHit& b) {
        return a.hits != b.hits ? a.hits > b.hits : a.title < b.title;
    });
    return found;
}

} // namespace platform
