// The bound on a compound file's directory, walked from the file's own sectors as libgsf
// reads it, before libgsf reads it: the entries it reaches and its depth, counted.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "fpx/fpx_directory.h"
#include "fpx/fpx_storage.h"
#include "support/compound_file_bytes.h"
#include "support/temp_dir.h"

namespace {

struct Walked {
    fpx::DirectoryCheck check;
    fpx::DirectoryWalk walk;
};

Walked walk_file(const std::string& path) {
    Walked w{fpx::DirectoryCheck::Damaged, {}};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat about {};
    if (fd < 0 || ::fstat(fd, &about) != 0) return w;
    w.check = fpx::check_directory(fd, uint64_t(about.st_size), &w.walk);
    ::close(fd);
    return w;
}

} // namespace

TEST(FpxDirectoryWalk, CountsTheEntriesAndTheDepthLibgsfWouldRecurseTo) {
    TempDir dir;
    // The root and 100 storages chained as right siblings: the last is 101 calls deep.
    Walked w = walk_file(dir.write("chained.fpx", compound_file::chained_storages(100)));
    EXPECT_EQ(w.check, fpx::DirectoryCheck::Bounded);
    EXPECT_EQ(w.walk.entries, 101u);
    EXPECT_EQ(w.walk.depth, 101u);
    // 1,000 streams as a balanced tree: 11 levels below the root.
    w = walk_file(dir.write("balanced.fpx", compound_file::balanced_streams(1000)));
    EXPECT_EQ(w.check, fpx::DirectoryCheck::Bounded);
    EXPECT_EQ(w.walk.entries, 1001u);
    EXPECT_EQ(w.walk.depth, 11u);
    // Just beyond the depth, and beyond the count.
    w = walk_file(dir.write("deep.fpx", compound_file::nested_storages(fpx::kMaxDirectoryDepth)));
    EXPECT_EQ(w.check, fpx::DirectoryCheck::Damaged);
    EXPECT_EQ(w.walk.depth, fpx::kMaxDirectoryDepth + 1);
    w = walk_file(
        dir.write("many.fpx", compound_file::balanced_streams(fpx::kMaxDirectoryEntries)));
    EXPECT_EQ(w.check, fpx::DirectoryCheck::Damaged);
}

// Links back to entries already reached, and to entries beyond the directory, are passed
// over as libgsf passes them over.
TEST(FpxDirectoryWalk, LoopsAndLinksOutsideAreReachedOnce) {
    using compound_file::Entry;
    TempDir dir;
    std::vector<Entry> entries{{"Root Entry", 5, compound_file::kNone, compound_file::kNone, 1}};
    entries.push_back({"A", 1, 2, 3, 1});                    // its child is itself
    entries.push_back({"B", 2, 1, 0, compound_file::kNone}); // back to A and the root
    entries.push_back({"C", 1, 70000, 9999, 0});             // beyond the directory, and the root
    const Walked w = walk_file(dir.write("loops.fpx", compound_file::bytes(entries)));
    EXPECT_EQ(w.check, fpx::DirectoryCheck::Bounded);
    EXPECT_EQ(w.walk.entries, 4u);
}

// The library's own files: a storage of 40 storages each holding a stream, as written
// through libgsf, is well within the bounds and opens.
TEST(FpxDirectoryWalk, WrittenFilesAreWithinTheBounds) {
    TempDir dir;
    fpx::Node root;
    root.storage = true;
    fpx::Node store;
    store.name = "Data Object Store 000001";
    store.storage = true;
    for (int i = 0; i < 40; ++i) {
        fpx::Node level;
        level.name = "Resolution " + std::to_string(1000 + i).substr(1);
        level.storage = true;
        fpx::Node stream;
        stream.name = "Subimage 0000 Data";
        stream.data.assign(100, uint8_t(i));
        level.children.push_back(stream);
        store.children.push_back(level);
    }
    root.children.push_back(store);
    const std::string path = dir.file("written.fpx");
    ASSERT_TRUE(fpx::write_tree(path.c_str(), root));
    const Walked w = walk_file(path);
    EXPECT_EQ(w.check, fpx::DirectoryCheck::Bounded);
    EXPECT_EQ(w.walk.entries, 82u);
    EXPECT_LT(w.walk.depth, 64u);
    fpx::StorageReader reader;
    EXPECT_EQ(reader.open(path.c_str()), fpx::StorageReader::Opened::Yes);
    fpx::Bytes back;
    EXPECT_TRUE(reader.read({"Data Object Store 000001", "Resolution 039", "Subimage 0000 Data"},
                            1000, back));
    EXPECT_EQ(back, fpx::Bytes(100, 39));
}

// A FIFO or a folder is refused at once, never waited on.
TEST(FpxDirectoryWalk, OnlyARegularFileIsOpened) {
    TempDir dir;
    const std::string fifo = dir.file("pipe.fpx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fpx::StorageReader pipe_reader, folder_reader;
    EXPECT_EQ(pipe_reader.open(fifo.c_str()), fpx::StorageReader::Opened::No);
    EXPECT_EQ(folder_reader.open(dir.path.c_str()), fpx::StorageReader::Opened::No);
}
