#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/safe_save/content_digest.h"
#include "core/safe_save/save_backup.h"
#include "core/safe_save/save_file_tag.h"
#include "core/safe_save/save_mark.h"
#include "support/save_plants.h"
#include "support/temp_dir.h"

// What an opening makes of the versions a mark names, set up beside the file as cut saves leave
// them: which pair it asks about, and which versions it removes.
namespace survey_tests {

constexpr size_t kSize = 2000;

using Bytes = std::vector<unsigned char>;

Bytes filled(size_t size, char mark) {
    return Bytes(size, static_cast<unsigned char>(mark));
}

/// `first` up to `at`, then `rest`.
Bytes joined(const Bytes& first, const Bytes& rest, size_t at) {
    Bytes bytes(first.begin(), first.begin() + long(at));
    bytes.insert(bytes.end(), rest.begin() + long(at), rest.end());
    return bytes;
}

dContentDigest digest_of(const Bytes& bytes) {
    dDigestBuilder builder;
    builder.add(bytes.data(), bytes.size());
    return builder.finish();
}

/// A private file and the whole versions saves of it left beside it, each tagged as its save
/// tags it.
struct Planted {
    TempDir dir;
    std::string file;

    explicit Planted(const Bytes& bytes) {
        file = dir.write("doc.bin", bytes);
        ::chmod(file.c_str(), 0600);
    }

    /// The version `name` of the save `save`, holding `bytes` as its `role`; old bytes also
    /// say what the save writes over them. As a mark names it.
    dSaveFileName version(const std::string& name, const dSaveId& save, const Bytes& bytes,
                          dVersionRole role, const Bytes& writes = {}) const {
        const std::string path = dir.write(name, bytes);
        ::chmod(path.c_str(), 0600);
        dSaveFileTag tag{dSaveFileVersion, save, identity_of(dir.path.string()), identity_of(file)};
        tag.role = role;
        tag.bytes = digest_of(bytes);
        if (role == dVersionRole::old_bytes) tag.writes = digest_of(writes);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(dTagSaveFile(fd, tag), 0) << path;
        ::close(fd);
        return save_file_name(path, save);
    }

    bool holds(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
};

/// The mark of the save `save` on the file, naming its own pair as `backup` and `written`.
dSaveMark mark_of(const Planted& planted, const dSaveId& save, const dSaveFileName& backup,
                  const dSaveFileName& written) {
    dSaveMark mark;
    mark.save = save;
    mark.file = identity_of(planted.file);
    mark.backup = backup;
    mark.temporary = written;
    return mark;
}

// A save cut short tore the file; its new bytes were changed since, past the point where the
// file holds them. While whole, they and the old bytes tear the file, which is asked about; no
// longer whole, they pair with nothing: the file opens as it is, and both versions stay,
// named once.
TEST(SaveSurvey, NewBytesNoLongerWholeTearNothing) {
    const Bytes old = filled(kSize, 'o');
    const Bytes written = filled(kSize * 3 / 4, 'n');
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "the new bytes changed since" : "both versions whole");
        Planted planted(joined(written, old, kSize / 2));
        const dSaveId save = new_save_id();
        const dSaveFileName backup =
            planted.version("doc.bin.backup-1", save, old, dVersionRole::old_bytes, written);
        const dSaveFileName saved =
            planted.version("doc.bin.save-1", save, written, dVersionRole::new_bytes);
        dSaveMark mark = mark_of(planted, save, backup, saved);
        mark.writing = true;
        mark.old_bytes = digest_of(old);
        mark.new_bytes = digest_of(written);
        ASSERT_TRUE(put_mark(planted.file, mark));
        if (changed) {
            Bytes edited = written;
            edited.back() = 'e';
            TempDir::write_to(saved.path(), edited);
        }
        const Settled opened = settle(planted.file);
        EXPECT_EQ(opened.torn, !changed);
        EXPECT_EQ(bool(opened.report.changed), changed);
        EXPECT_EQ(std::string(opened.report.before), backup.path());
        EXPECT_EQ(std::string(opened.report.saved), saved.path());
        EXPECT_TRUE(planted.holds(backup.name) && planted.holds(saved.name));
    }
}

// Besides the pair that tears the file, the mark names the versions of another save the file
// holds the old bytes of, which that save never changed. Where the mark says its own save was
// writing, those versions are done with and go; where it says its save never wrote, though its
// own versions tear the file, somebody changed the mark: nothing goes on its word, the torn
// file is still asked about, and the other versions are named with the question.
TEST(SaveSurvey, AMarkThatSaysItsSaveNeverWroteRemovesNothing) {
    const Bytes old = filled(kSize, 'o');
    const Bytes written = filled(kSize * 3 / 4, 'n');
    const Bytes torn = joined(written, old, kSize / 2);
    const Bytes unwritten = filled(kSize, 'u');
    for (const bool writing : {true, false}) {
        SCOPED_TRACE(writing ? "the mark says writing" : "the mark says never written");
        Planted planted(torn);
        const dSaveId save = new_save_id();
        const dSaveId other = new_save_id();
        dSaveMark mark = mark_of(
            planted, save,
            planted.version("doc.bin.backup-1", save, old, dVersionRole::old_bytes, written),
            planted.version("doc.bin.save-1", save, written, dVersionRole::new_bytes));
        mark.earlier = {
            planted.version("doc.bin.backup-2", other, torn, dVersionRole::old_bytes, unwritten),
            planted.version("doc.bin.save-2", other, unwritten, dVersionRole::new_bytes)};
        mark.writing = writing;
        if (writing) {
            mark.old_bytes = digest_of(old);
            mark.new_bytes = digest_of(written);
        }
        ASSERT_TRUE(put_mark(planted.file, mark));
        const Settled opened = settle(planted.file);
        ASSERT_TRUE(opened.torn);
        EXPECT_EQ(std::string(opened.report.before), mark.backup.path());
        for (const dSaveFileName& version : mark.earlier) {
            EXPECT_NE(planted.holds(version.name), writing) << version.name;
            EXPECT_NE(names(opened.report, version.path()), writing) << version.name;
        }
    }
}

// Two saves' pairs tear the file alike, and the mark names the versions of the other save
// first: the question shows the pair of the save the mark is of.
TEST(SaveSurvey, TheQuestionShowsThePairOfTheMarksOwnSave) {
    const Bytes old = filled(kSize, 'o');
    const Bytes other_written = filled(kSize * 3 / 4, 'n');
    Bytes own_written = filled(kSize / 2, 'n');
    own_written.resize(kSize * 7 / 8, 'w');
    Planted planted(joined(other_written, old, kSize / 2));
    const dSaveId own = new_save_id();
    const dSaveId other = new_save_id();
    const dSaveFileName gone = save_file_name(planted.dir.file("doc.bin.backup-0"), own);
    dSaveMark mark = mark_of(planted, own, gone, gone);
    const dSaveFileName own_backup =
        planted.version("doc.bin.backup-1", own, old, dVersionRole::old_bytes, own_written);
    const dSaveFileName own_saved =
        planted.version("doc.bin.save-1", own, own_written, dVersionRole::new_bytes);
    mark.earlier = {
        planted.version("doc.bin.backup-2", other, old, dVersionRole::old_bytes, other_written),
        planted.version("doc.bin.save-2", other, other_written, dVersionRole::new_bytes),
        own_backup, own_saved};
    ASSERT_TRUE(put_mark(planted.file, mark));
    const Settled opened = settle(planted.file);
    ASSERT_TRUE(opened.torn);
    EXPECT_EQ(std::string(opened.report.before), own_backup.path());
    EXPECT_EQ(std::string(opened.report.saved), own_saved.path());
}

} // namespace survey_tests
