#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/safe_save/save_backup.h"
#include "core/safe_save/save_file_tag.h"
#include "core/safe_save/save_mark.h"
#include "support/save_plants.h"
#include "support/temp_dir.h"

// The tags of a save's files as they lie on disk: those the release before wrote, and
// attributes under the tag's name that are no tag of ours.
namespace tag_tests {

std::vector<unsigned char> filled(size_t size, char mark) {
    return std::vector<unsigned char>(size, static_cast<unsigned char>(mark));
}

/// A file's identity line as the release before wrote it.
std::string identity_line(const dFileIdentity& file) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "file %" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64 " %d %" PRIu32 "\n",
                  file.device, file.inode, file.birth_seconds, file.birth_nanoseconds,
                  file.has_generation ? 1 : 0, file.generation);
    return line;
}

/// The tag the release before gave a version of the save `save` of `target`, made in `folder`:
/// what it is and whose, but not which bytes it holds.
std::string release_before_tag(const dSaveId& save, const std::string& folder,
                               const std::string& target) {
    return "quor105 save file 2\nkind version\nsave " + dSaveIdText(save) + "\n" +
           identity_line(identity_of(folder)) + identity_line(identity_of(target));
}

/// The tag read from the file at `path`: the read's errno value, and whether one was found.
int read_tag(const std::string& path, dSaveFileTag* tag, bool* found) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = dReadSaveFileTag(fd, tag, found);
    ::close(fd);
    return error;
}

// The versions a save of the release before left are tagged in its format: they are still
// that save's, of that file, though what they hold is unknown. So an opening neither asks
// about them nor removes them: it names them once, and they are the user's.
TEST(SaveFileTag, VersionsTaggedByTheReleaseBeforeAreNamedOnceAndKept) {
    TempDir dir;
    const std::string file = dir.write("doc.bin", filled(100, 'n'));
    ::chmod(file.c_str(), 0600);
    dSaveMark mark;
    mark.save = new_save_id();
    mark.file = identity_of(file);
    mark.writing = true;
    std::vector<std::string> versions;
    for (const char* name : {"doc.bin.backup-1", "doc.bin.save-1"}) {
        const std::string path = dir.write(name, filled(100, name[8]));
        ::chmod(path.c_str(), 0600);
        const std::string tag = release_before_tag(mark.save, dir.path.string(), file);
        ASSERT_EQ(::setxattr(path.c_str(), dSaveFileAttribute, tag.data(), tag.size(), 0), 0);
        dSaveFileTag read;
        bool found = false;
        ASSERT_EQ(read_tag(path, &read, &found), 0);
        ASSERT_TRUE(found) << "a tag of the release before was not read";
        EXPECT_EQ(read.kind, dSaveFileVersion);
        EXPECT_TRUE(read.save == mark.save);
        EXPECT_TRUE(read.target.same_file(mark.file));
        EXPECT_EQ(read.role, dVersionRole::unknown);
        versions.push_back(path);
    }
    mark.backup = save_file_name(versions[0], mark.save);
    mark.temporary = save_file_name(versions[1], mark.save);
    ASSERT_TRUE(put_mark(file, mark));
    const Settled opened = settle(file);
    EXPECT_FALSE(opened.torn);
    EXPECT_TRUE(opened.report.changed);
    const Settled again = settle(file);
    for (const std::string& version : versions) {
        EXPECT_TRUE(names(opened.report, version)) << version;
        EXPECT_FALSE(names(again.report, version)) << version;
        EXPECT_TRUE(std::filesystem::exists(version)) << version;
    }
}

// An attribute under the tag's name longer than any tag of ours (a kind, an identifier, two
// identities and two digests fit in 640 bytes) is no tag, and reading it is no failure: the
// file is no save's.
TEST(SaveFileTag, AnAttributeTooLongForATagIsNoTag) {
    TempDir dir;
    for (const size_t size : {size_t(640), size_t(641), size_t(700), size_t(2048)}) {
        SCOPED_TRACE(size);
        const std::string path = dir.write("doc.bin", filled(10, 'd'));
        const std::string text(size, 'x');
        ASSERT_EQ(::setxattr(path.c_str(), dSaveFileAttribute, text.data(), text.size(), 0), 0);
        dSaveFileTag tag;
        bool found = true;
        EXPECT_EQ(read_tag(path, &tag, &found), 0);
        EXPECT_FALSE(found);
    }
}

} // namespace tag_tests
