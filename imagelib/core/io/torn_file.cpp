#include "core/io/torn_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

/// A step of at least 4 KiB, doubled until a file has at most this many.
constexpr uint64_t kMinStep = 4096;
constexpr uint64_t kMaxPrefixes = 128;
constexpr size_t kReadBlock = 64 * 1024;

uint64_t step_for(uint64_t size) {
    uint64_t step = kMinStep;
    while (size / step > kMaxPrefixes)
        step *= 2;
    return step;
}

/// Reads `size` bytes at `offset`, fewer at the end of the file; false on a failed read.
bool read_at(int fd, uint64_t offset, size_t size, std::vector<unsigned char>* bytes) {
    bytes->resize(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes->data() + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += size_t(n);
    }
    bytes->resize(done);
    return true;
}

/// The longest prefix of the file that is shown to be the new bytes: a multiple of the
/// record's step whose digest is the prefix's, or the whole new bytes.
bool new_prefix_length(const dSaveBackupRecord& record, int file, uint64_t file_size,
                       uint64_t* length) {
    *length = 0;
    dDigestBuilder builder;
    std::vector<unsigned char> block;
    const uint64_t end = std::min(file_size, record.new_bytes.size);
    for (uint64_t at = 0; at < end;) {
        const uint64_t next_point = (at / record.step + 1) * record.step;
        const uint64_t until = std::min({next_point, end, at + kReadBlock});
        if (!read_at(file, at, size_t(until - at), &block) || block.size() != until - at)
            return false;
        builder.add(block.data(), block.size());
        at = until;
        if (at % record.step == 0 && at / record.step <= record.new_prefixes.size()) {
            // A prefix that is not the new bytes' ends the new part.
            if (builder.finish().hash != record.new_prefixes[at / record.step - 1]) return true;
            *length = at;
        } else if (at == record.new_bytes.size && builder.finish() == record.new_bytes) {
            *length = at;
        }
    }
    return true;
}

/// Whether the file holds the backup's bytes from `from` to its end.
bool old_from(int file, int backup, uint64_t from, uint64_t size) {
    std::vector<unsigned char> ours, old;
    for (uint64_t at = from; at < size; at += kReadBlock) {
        const size_t count = size_t(std::min<uint64_t>(kReadBlock, size - at));
        if (!read_at(file, at, count, &ours) || !read_at(backup, at, count, &old) ||
            ours.size() != count || old != ours)
            return false;
    }
    return true;
}

} // namespace

int dDigestOfNewBytes(int source, dSaveBackupRecord* record) {
    record->new_prefixes.clear();
    const struct stat st = [&] {
        struct stat status {};
        ::fstat(source, &status);
        return status;
    }();
    record->step = step_for(uint64_t(st.st_size));
    dDigestBuilder builder;
    std::vector<unsigned char> block;
    uint64_t at = 0;
    for (;;) {
        const uint64_t until = (at / record->step + 1) * record->step;
        if (!read_at(source, at, size_t(std::min<uint64_t>(until - at, kReadBlock)), &block))
            return errno ? errno : EIO;
        if (block.empty()) break;
        builder.add(block.data(), block.size());
        at += block.size();
        if (at % record->step == 0) record->new_prefixes.push_back(builder.finish().hash);
    }
    record->new_bytes = builder.finish();
    return 0;
}

bool dTornBy(const dSaveBackupRecord& record, int file, int backup) {
    struct stat st;
    if (::fstat(file, &st) != 0) return false;
    const uint64_t size = uint64_t(st.st_size);
    const uint64_t old_size = record.old_bytes.size, new_size = record.new_bytes.size;
    // The file is as long as the old bytes, or as far as the new ones reached past them.
    if (size < old_size || size > std::max(old_size, new_size)) return false;
    if (record.step == 0) return true;
    uint64_t written = 0;
    if (!new_prefix_length(record, file, size, &written)) return false;
    // The step after the new part shown may hold new bytes too; from its end on the bytes
    // are the old ones, and a file longer than the old bytes ends within that step.
    const uint64_t mixed_end =
        written == new_size ? new_size : std::min(written + record.step, new_size);
    // Neither the whole new bytes nor the whole old ones are torn.
    if (written == new_size && size == new_size) return false;
    if (size > old_size) return size <= mixed_end;
    const uint64_t old_part = std::min(mixed_end, size);
    return old_from(file, backup, old_part, size) && !old_from(file, backup, 0, old_part);
}
