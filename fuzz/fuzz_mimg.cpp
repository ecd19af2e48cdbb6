// The MIMG container functions on arbitrary bytes: verify, count, walk and read images
// (the first ones, the last and one past it: each read walks every chunk before its own,
// so reading them all would spend the time on walking), then append one. A successful
// append must add exactly one readable image; a refused one must leave the file's bytes as
// they were. The file lives in memory.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "toolkit/mimg/memory_file.h"
#include "toolkit/mimg/mimg_container.h"

namespace {

std::vector<uint8_t> contents(platform::CFile& file) {
    std::vector<uint8_t> bytes(size_t(file.GetLength()));
    file.Seek(0, platform::CFile::begin);
    if (!bytes.empty() && file.Read(bytes.data(), int(bytes.size())) != int(bytes.size()))
        __builtin_trap();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    platform::CFile file;
    if (!file.OpenMemory()) return 0;
    if (size > 0 && !file.Write(data, int(size))) return 0;

    MimgVerify(file);
    MimgCount(file);
    const int chunks = MimgSkipToEnd(file);
    for (int i : {0, 1, 2, chunks - 1, chunks}) {
        vMemoryFile buffer;
        if (MimgReadImage(&buffer, file, i) && buffer.size() > int(size)) __builtin_trap();
    }

    const std::vector<uint8_t> before = contents(file);
    static const char png[] = "\x89PNG\r\n\x1a\n fuzz";
    const int appended = MimgAppendChunk(file, png, int(sizeof png - 1));
    if (appended > 0) {
        vMemoryFile buffer;
        if (MimgSkipToEnd(file) != appended || MimgCount(file) != appended ||
            !MimgReadImage(&buffer, file, appended - 1) || buffer.size() != int(sizeof png - 1) ||
            std::memcmp(buffer.data(), png, sizeof png - 1) != 0)
            __builtin_trap();
    } else if (!before.empty() && contents(file) != before) {
        __builtin_trap();
    }
    file.Close();
    return 0;
}
