#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/io/stream_overloads.h"
#include "core/safe_save/safe_save.h"
#include "core/safe_save/save_backup.h"
#include "support/libc_faults.h"
#include "support/libc_interposition.h"
#include "support/save_plants.h"
#include "support/temp_dir.h"

// The answers to a torn file's question, and the saves into it, cut by a kill at any call, by
// a disk that fills up or by a mark that cannot be written: none loses a whole version, none
// leaves a torn file that opens unasked, and a chain of cut saves of any length is asked
// about until a whole version is in.
namespace answer_tests {

constexpr size_t kOld = 300000;

using Bytes = std::vector<unsigned char>;

Bytes filled(size_t size, char mark) {
    return Bytes(size, static_cast<unsigned char>(mark));
}

/// What the cut save number `cut` of a chain writes: more of its own letter each time (none
/// the old bytes' 'o'), each more than the two copy blocks after which it is killed.
Bytes written_by(int cut) {
    return filled(kOld / 2 + size_t(cut) * 1000, char('A' + cut));
}

/// A file with a second name (so saves write it in place) and a private state folder, torn by
/// `chain` saves cut short in a row over its old bytes.
struct TornChain {
    TempDir dir;
    std::string file;
    std::string saved_state;
    int chain;

    explicit TornChain(int cuts) : chain(cuts) {
        file = dir.write("doc.bin", filled(kOld, 'o'));
        std::filesystem::create_hard_link(file, dir.file("doc.link"));
        std::filesystem::create_directory(dir.path / "state");
        if (const char* state = std::getenv("XDG_STATE_HOME")) saved_state = state;
        ::setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
        for (int cut = 1; cut <= cuts; ++cut) {
            const Bytes bytes = written_by(cut);
            if (!TearByAKilledSave(file, bytes.size(), char(bytes[0]))) chain = -1;
        }
    }
    ~TornChain() {
        if (saved_state.empty())
            ::unsetenv("XDG_STATE_HOME");
        else
            ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
    }

    /// Every whole version the chain made: the old bytes and what each cut save wrote.
    std::vector<Bytes> whole_versions() const {
        std::vector<Bytes> versions{filled(kOld, 'o')};
        for (int cut = 1; cut <= chain; ++cut)
            versions.push_back(written_by(cut));
        return versions;
    }

    /// The whole versions that no file in the folder holds any more.
    std::string lost() const {
        std::set<Bytes> held;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            if (entry.is_regular_file()) held.insert(TempDir::read(entry.path().string()));
        std::string missing;
        for (const Bytes& version : whole_versions())
            if (!held.count(version))
                missing += std::string(1, char(version[0])) + " x " +
                           std::to_string(version.size()) + "; ";
        return missing;
    }

    /// The files beside the file that no message named (`named`): versions nobody would find.
    /// An empty file that a disk failing everything left (a copy begun, whose removal failed
    /// too) holds no version.
    std::string unnamed(const std::set<std::string>& named) const {
        std::string found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
            const std::string path = entry.path().string();
            if (entry.is_regular_file() && entry.file_size() > 0 && path != file &&
                path != dir.file("doc.link") && !named.count(path))
                found += path + "; ";
        }
        return found;
    }

    /// Whether the file holds one whole version.
    bool whole() const {
        const Bytes now = TempDir::read(file);
        for (const Bytes& version : whole_versions())
            if (now == version) return true;
        return false;
    }
};

/// Adds the paths the report names to `named`.
void note_named(const dTornFileReport& report, std::set<std::string>* named) {
    for (const char* path : {report.before, report.saved})
        if (*path) named->insert(path);
    std::string line;
    for (const char* at = report.earlier; *at; ++at) {
        if (*at != '\n') {
            line += *at;
            continue;
        }
        named->insert(line);
        line.clear();
    }
}

/// Runs `answer` in a forked child killed as it makes its call number `call` that changes what
/// is on disk; whether the child was killed (false: the answer ran through).
template <class Answer> bool killed_at(int call, Answer answer) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        calls_before_kill = call;
        answer();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

/// The answer to a torn file's question, by the version it puts in.
struct Answer {
    const char* name;
    dTornVersion which;
};

constexpr Answer kAnswers[] = {{"Restore Before", dTornBefore}, {"Finish the Save", dTornSaved}};

// Restore Before and Finish the Save killed before each of their calls, over a file torn by
// one cut save and by two: the next two openings ask about the file wherever it holds no whole
// version, and every whole version stays on disk, the one the answer left to the user too.
TEST(SaveAnswer, AnAnswerKilledAtAnyCallLosesNoVersion) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const int chain : {1, 2})
        for (const Answer& answer : kAnswers) {
            bool ran_through = false;
            for (int call = 0; !ran_through && call < 200; ++call) {
                SCOPED_TRACE(std::string(answer.name) + ", chain " + std::to_string(chain) +
                             ", killed at call " + std::to_string(call));
                TornChain torn(chain);
                ASSERT_EQ(torn.chain, chain);
                const Settled asked = settle(torn.file);
                ASSERT_TRUE(asked.torn);
                const std::string version =
                    answer.which == dTornBefore ? asked.report.before : asked.report.saved;
                ran_through = !killed_at(call, [&] {
                    dRestoreSaveBackup(torn.file.c_str(), version.c_str(), answer.which);
                });
                for (int opening = 0; opening < 2; ++opening) {
                    const bool torn_asked = settle(torn.file).torn;
                    EXPECT_TRUE(torn_asked || torn.whole()) << "opened torn unasked";
                    EXPECT_EQ(torn.lost(), "") << "opening " << opening;
                }
            }
            EXPECT_TRUE(ran_through);
        }
}

// Restore Before and Finish the Save killed at the first call after the version they put in
// is whole in the file, before they remove their copies: the next opening finds the file whole
// and removes the version put in and the answer's own backup; the other version of the cut
// save stays, the user's, named once.
TEST(SaveAnswer, AnAnswerKilledOnceItsVersionIsInLeavesOnlyTheOtherVersion) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const Answer& answer : kAnswers) {
        bool in = false;
        for (int call = 0; !in && call < 200; ++call) {
            SCOPED_TRACE(std::string(answer.name) + ", killed at call " + std::to_string(call));
            TornChain torn(1);
            ASSERT_EQ(torn.chain, 1);
            const Settled asked = settle(torn.file);
            ASSERT_TRUE(asked.torn);
            const bool before = answer.which == dTornBefore;
            const std::string put_in = before ? asked.report.before : asked.report.saved;
            const std::string other = before ? asked.report.saved : asked.report.before;
            const Bytes version = TempDir::read(put_in);
            ASSERT_TRUE(killed_at(call, [&] {
                dRestoreSaveBackup(torn.file.c_str(), put_in.c_str(), answer.which);
            })) << "the answer ran through before its version was in";
            in = TempDir::read(torn.file) == version;
            if (!in) continue;
            const Settled opened = settle(torn.file);
            EXPECT_FALSE(opened.torn);
            EXPECT_TRUE(names(opened.report, other)) << "the other version was not named";
            EXPECT_FALSE(names(settle(torn.file).report, other)) << "named twice";
            std::vector<std::string> kept{"doc.bin", "doc.link", "state",
                                          std::filesystem::path(other).filename().string()};
            std::sort(kept.begin(), kept.end());
            EXPECT_EQ(TempDir::names_in(torn.dir.path), kept) << "a settled version stayed";
        }
        EXPECT_TRUE(in);
    }
}

/// Saves `size` bytes of `mark` into `path`; the save's error (0 when it was saved).
int save_error(const std::string& path, size_t size, char mark) {
    dSafeSave save(path.c_str());
    const Bytes bytes = filled(size, mark);
    if (save.descriptor() < 0) return save.error();
    if (::write(save.descriptor(), bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        return errno;
    save.commit();
    return save.error();
}

// A disk so full that neither the mark's attribute nor a record in the state folder (on the
// same disk) can be written: a new save, Restore Before and Finish the Save fail before they
// change the file, say the disk is full (not the state folder), and the cut save's mark stays:
// the torn file is asked about again, with both its versions.
TEST(SaveAnswer, AFullDiskKeepsTheMarkOfACutSave) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const char* step : {"a new save", "Restore Before", "Finish the Save"}) {
        SCOPED_TRACE(step);
        TornChain torn(1);
        ASSERT_EQ(torn.chain, 1);
        const Settled asked = settle(torn.file);
        ASSERT_TRUE(asked.torn);
        const Bytes before = TempDir::read(torn.file);
        marks_full = true;
        int error = 0;
        if (std::string(step) == "a new save")
            error = save_error(torn.file, 1000, 's');
        else if (std::string(step) == "Restore Before")
            error = dRestoreSaveBackup(torn.file.c_str(), asked.report.before, dTornBefore);
        else
            error = dRestoreSaveBackup(torn.file.c_str(), asked.report.saved, dTornSaved);
        marks_full = false;
        EXPECT_EQ(error, ENOSPC);
        EXPECT_EQ(dSaveStateFolderError(nullptr, 0), 0) << "the state folder was blamed";
        EXPECT_EQ(TempDir::read(torn.file), before) << "the file changed";
        const Settled again = settle(torn.file);
        ASSERT_TRUE(again.torn) << "the torn file opens unasked";
        EXPECT_EQ(TempDir::read(again.report.before), filled(kOld, 'o'));
        EXPECT_EQ(TempDir::read(again.report.saved), written_by(1));
    }
}

/// An I/O error, then a full disk, at each call that changes the disk (at that call only, or
/// from it on where `persist`), in a save into a torn file and in each answer: the next two
/// openings ask about the file wherever it holds no whole version, every version of the cut
/// save stays on disk (and a save's next opening names them), and a save says it left the
/// file half-written only where the file holds no whole version.
void fail_at_every_call(bool persist) {
    const Bytes saved = filled(1000, 's');
    for (const int failure : {EIO, ENOSPC}) {
        for (const std::string step : {"a new save", "Restore Before", "Finish the Save"}) {
            bool ran_through = false;
            for (int call = 0; !ran_through && call < 300; ++call) {
                SCOPED_TRACE(step + ", " + std::strerror(failure) + (persist ? " from" : " at") +
                             " call " + std::to_string(call));
                TornChain torn(1);
                ASSERT_EQ(torn.chain, 1);
                const Settled asked = settle(torn.file);
                ASSERT_TRUE(asked.torn);
                call_failure = failure;
                failures_persist = persist;
                calls_before_failure = call;
                if (step == "a new save")
                    save_error(torn.file, saved.size(), char(saved[0]));
                else if (step == "Restore Before")
                    dRestoreSaveBackup(torn.file.c_str(), asked.report.before, dTornBefore);
                else
                    dRestoreSaveBackup(torn.file.c_str(), asked.report.saved, dTornSaved);
                ran_through = calls_before_failure > 0;
                calls_before_failure = -1;
                failures_persist = false;
                const auto holds_whole = [&] {
                    return torn.whole() || TempDir::read(torn.file) == saved;
                };
                if (step == "a new save" && dLastSaveLeftFileTorn()) {
                    EXPECT_FALSE(holds_whole()) << "half-written said of a whole file";
                }
                std::set<std::string> named{asked.report.before, asked.report.saved};
                for (int opening = 0; opening < 2; ++opening) {
                    const Settled opened = settle(torn.file);
                    note_named(opened.report, &named);
                    EXPECT_TRUE(opened.torn || holds_whole()) << "opened torn unasked";
                    EXPECT_EQ(torn.lost(), "") << "opening " << opening;
                    if (opening == 0 && step == "a new save") {
                        EXPECT_TRUE(names(opened.report, asked.report.before) &&
                                    names(opened.report, asked.report.saved))
                            << "the cut save's versions were not named";
                    }
                }
                EXPECT_EQ(torn.unnamed(named), "");
            }
            EXPECT_TRUE(ran_through);
        }
    }
}

TEST(SaveAnswer, AFailureAtAnyCallLeavesNoTornFileUnasked) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    fail_at_every_call(false);
}

TEST(SaveAnswer, ADiskFailingFromAnyCallOnLeavesNoTornFileUnasked) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    fail_at_every_call(true);
}

// The mark that points to the versions left once an answer or a save is done cannot be
// written (an I/O error): the mark it had stays, so the versions are still found. Restore
// Before in a chain of two puts back the first save's tear, which is asked about again; a
// save into a torn file leaves the cut save's versions, named at the next opening.
TEST(SaveAnswer, APointerThatCannotBeWrittenLeavesTheVersionsFound) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    {
        SCOPED_TRACE("Restore Before in a chain of two");
        TornChain torn(2);
        ASSERT_EQ(torn.chain, 2);
        const Settled second = settle(torn.file);
        ASSERT_TRUE(second.torn);
        mark_writes_before_failure = 2; // the first mark and the writing mark go through
        mark_failure = EIO;
        EXPECT_EQ(dRestoreSaveBackup(torn.file.c_str(), second.report.before, dTornBefore), 0);
        mark_writes_before_failure = -1;
        const Settled first = settle(torn.file);
        ASSERT_TRUE(first.torn) << "the first save's tear opens unasked";
        EXPECT_EQ(TempDir::read(first.report.saved), written_by(1));
    }
    {
        SCOPED_TRACE("a save into a torn file");
        TornChain torn(1);
        ASSERT_EQ(torn.chain, 1);
        const Settled asked = settle(torn.file);
        ASSERT_TRUE(asked.torn);
        mark_writes_before_failure = 2;
        EXPECT_EQ(save_error(torn.file, 1000, 's'), 0);
        mark_writes_before_failure = -1;
        const Settled opened = settle(torn.file);
        EXPECT_TRUE(names(opened.report, asked.report.before));
        EXPECT_TRUE(names(opened.report, asked.report.saved));
        EXPECT_EQ(torn.lost(), "");
    }
}

// Chains of 9, 12 and 20 saves cut short in a row, on a file system with user attributes and
// on one without (marks and what each version holds kept in the state folder): Restore Before
// at every step brings back the tear before it, which is asked about with its own versions,
// until the old bytes are in; every version stays on disk.
TEST(SaveAnswer, LongChainsAreAskedAboutUntilAWholeVersionIsIn) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const bool attributes : {true, false})
        for (const int chain : {9, 12, 20}) {
            SCOPED_TRACE(std::to_string(chain) + (attributes ? " cuts" : " cuts, no attributes"));
            marks_unsupported = tags_unsupported = !attributes;
            {
                TornChain torn(chain);
                ASSERT_EQ(torn.chain, chain);
                for (int cut = chain; cut >= 1; --cut) {
                    SCOPED_TRACE("asked about cut " + std::to_string(cut));
                    const Settled asked = settle(torn.file);
                    ASSERT_TRUE(asked.torn) << "opened torn unasked";
                    ASSERT_EQ(TempDir::read(asked.report.saved), written_by(cut));
                    ASSERT_EQ(
                        dRestoreSaveBackup(torn.file.c_str(), asked.report.before, dTornBefore), 0);
                }
                EXPECT_EQ(TempDir::read(torn.file), filled(kOld, 'o'));
                EXPECT_FALSE(settle(torn.file).torn);
                EXPECT_EQ(torn.lost(), "");
            }
            marks_unsupported = tags_unsupported = false;
        }
}

} // namespace answer_tests
