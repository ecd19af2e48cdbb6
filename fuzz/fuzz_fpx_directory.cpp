// Fuzz target of the compound file's directory walk and the storage open behind it. A few
// bytes describe a directory (runs of entries linked as sibling chains, nested storages,
// balanced trees, loops and links beyond the directory) and faults of the file around it
// (its sector chain looping, leaving the table or freed, a table claimed larger than
// listed, the file cut short); they expand into a compound file of up to kMaxExpanded
// entries, so deep and wide directories come from small inputs. The walk must answer within
// its bounds, and the open must agree with it: a directory the walk lets through is read by
// libgsf's recursion on a stack that only a directory within the bounds fits.

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fpx/fpx_directory.h"
#include "fpx/fpx_storage.h"
#include "fuzz_input_file.h"
#include "support/compound_file_bytes.h"

namespace {

/// Three times the entries the walk takes: past its bound, and far deeper than the open's
/// stack holds should the walk miss a chain.
constexpr size_t kMaxExpanded = 3 * fpx::kMaxDirectoryEntries;
/// The open's stack: libgsf's recursion to the walk's depth bound needs a small part of it,
/// a few thousand entries more than all of it.
constexpr size_t kOpenStack = 512 * 1024;
/// An entry number far beyond any directory.
constexpr uint32_t kFarEntry = 0x7FFFFFFF;

/// One run of a description: `count` entries of one type, whose left, right and child
/// links each follow one of four rules, with `far` for the rule that leads elsewhere.
struct Run {
    uint8_t type;
    uint32_t count;
    uint8_t links; ///< two bits each for left, right and child; two for the run's last entry
    uint8_t far;
};

/// The entry that link `field` (0 left, 1 right, 2 child) of the `k`th entry of a run of
/// `count` entries starting at `first` leads to by `rule`.
uint32_t link_to(unsigned rule, unsigned field, uint32_t first, uint32_t k, uint32_t count,
                 uint8_t far, uint32_t total) {
    uint32_t to = count;
    switch (rule) {
    case 1: // the next entry of the run: a chain
        to = k + 1;
        break;
    case 2: // the run as a heap-ordered balanced tree
        to = 2 * k + (field == 1 ? 2 : 1);
        break;
    case 3: // back to an earlier entry (a loop), or beyond the directory
        if (far == 0xFF) return kFarEntry;
        if (far >= 0x80) return total + far - 0x80;
        return first + k >= far ? first + k - far : 0;
    }
    return to < count ? first + to : compound_file::kNone;
}

/// The entries of the runs below a root whose first child is the first run's first entry.
std::vector<compound_file::Entry> expand(const std::vector<Run>& runs) {
    uint32_t total = 1;
    for (const Run& run : runs)
        total += run.count;
    std::vector<compound_file::Entry> entries{{"Root Entry", 5}};
    if (total > 1) entries[0].child = 1;
    for (size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        const uint32_t first = uint32_t(entries.size());
        for (uint32_t k = 0; k < run.count; ++k) {
            compound_file::Entry e{"E" + std::to_string(first + k), run.type};
            uint32_t* fields[] = {&e.left, &e.right, &e.child};
            for (unsigned f = 0; f < 3; ++f)
                *fields[f] =
                    link_to((run.links >> (2 * f)) & 3, f, first, k, run.count, run.far, total);
            entries.push_back(e);
        }
        // The run's last entry leads on to the next run, back to the root, or to itself.
        const unsigned onward = run.links >> 6;
        const uint32_t last = first + run.count - 1;
        if (onward == 1 && r + 1 < runs.size()) entries[last].right = last + 1;
        if (onward == 2) entries[last].right = 0;
        if (onward == 3) entries[last].right = last;
    }
    return entries;
}

/// The runs of a description: five bytes each (type, count low and high, links, far),
/// counts cut so that all of them together stay within kMaxExpanded.
std::vector<Run> runs_of(const uint8_t* data, size_t size) {
    // Storages and streams mostly; a second root, and types libgsf passes over.
    static const uint8_t kTypes[8] = {1, 2, 1, 2, 5, 0, 3, 7};
    std::vector<Run> runs;
    size_t total = 0;
    for (size_t at = 0; at + 5 <= size && total < kMaxExpanded; at += 5) {
        const uint32_t wanted = uint32_t(data[at + 1] | data[at + 2] << 8) + 1;
        const uint32_t count = uint32_t(std::min<size_t>(wanted, kMaxExpanded - total));
        runs.push_back({kTypes[data[at] & 7], count, data[at + 3], data[at + 4]});
        total += count;
    }
    return runs;
}

uint32_t read32(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

/// The file's faults, from the description's first byte: bits 0-1 the directory's sector
/// chain (as written, its last sector leading back to its first, its second leading beyond
/// the table, its second freed), bit 2 a header claiming more table sectors than it lists,
/// bit 3 the file cut inside its last sector.
std::vector<unsigned char> file_of(uint8_t faults,
                                   const std::vector<compound_file::Entry>& entries) {
    std::vector<unsigned char> b = compound_file::bytes(entries);
    // The table's sectors come first, the directory's chain of sectors after them.
    const uint32_t fat = read32(b, 0x2C), directory = uint32_t((entries.size() + 3) / 4);
    const size_t chain = 512 + 4 * size_t(fat); // the table's entry of the first directory sector
    if (faults & 4) compound_file::put32(b, 0x2C, 3 * fat + 9);
    if ((faults & 3) == 1) compound_file::put32(b, chain + 4 * size_t(directory - 1), fat);
    if ((faults & 3) == 2 && directory > 1) compound_file::put32(b, chain, 128 * fat + 5);
    if ((faults & 3) == 3 && directory > 1) compound_file::put32(b, chain, compound_file::kNone);
    if (faults & 8) b.resize(b.size() - 300);
    return b;
}

struct Open {
    const char* path;
    fpx::StorageReader::Opened opened = fpx::StorageReader::Opened::No;
};

void* open_storage(void* arg) {
    auto* open = static_cast<Open*>(arg);
    fpx::StorageReader reader;
    open->opened = reader.open(open->path);
    fpx::ClassId id;
    reader.class_id({}, id);
    fpx::Bytes bytes;
    reader.read({"E1"}, 1 << 16, bytes);
    reader.read({"E1", "E2"}, 1 << 16, bytes);
    return nullptr;
}

/// The storage opened on a thread of kOpenStack bytes of stack.
fpx::StorageReader::Opened open_on_small_stack(const char* path) {
    Open open{path};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kOpenStack);
    pthread_t thread;
    if (pthread_create(&thread, &attr, open_storage, &open) != 0) __builtin_trap();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return open.opened;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A faults byte and hundreds of runs: more than any directory the walk takes needs.
    if (size < 1 || size > 4096) return 0;
    const std::vector<unsigned char> file = file_of(data[0], expand(runs_of(data + 1, size - 1)));
    const FuzzInputFile input(file.data(), file.size(), ".fpx");
    const char* path = input.path();
    if (!path) return 0;

    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat about {};
    if (fd < 0 || ::fstat(fd, &about) != 0) __builtin_trap();
    fpx::DirectoryWalk walk;
    const fpx::DirectoryCheck check = fpx::check_directory(fd, uint64_t(about.st_size), &walk);
    ::close(fd);
    const bool within =
        walk.entries <= fpx::kMaxDirectoryEntries && walk.depth <= fpx::kMaxDirectoryDepth;
    if (check == fpx::DirectoryCheck::Bounded && !within) __builtin_trap();

    const fpx::StorageReader::Opened opened = open_on_small_stack(path);
    if ((opened == fpx::StorageReader::Opened::Damaged) != (check == fpx::DirectoryCheck::Damaged))
        __builtin_trap();
    return 0;
}
