// The settings file's reader over arbitrary bytes: every line that parses is kept. The tree
// read is written out again; that text must parse whole into a tree that gives the very same
// text. Inputs up to a byte past the file's own bound are taken: a value string may hold
// up to 1 MB, and both it and the refusal of a longer one or a larger file must be reachable.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/settings/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > platform::kMaxRegistryFileSize + 1) return 0;
    platform::RegistryNode first;
    platform::ParseRegistryFile(std::string_view(reinterpret_cast<const char*>(data), size), first);
    const std::string text = platform::FormatRegistryFile(first);
    platform::RegistryNode second;
    if (!platform::ParseRegistryFile(text, second)) __builtin_trap();
    if (platform::FormatRegistryFile(second) != text) __builtin_trap();
    return 0;
}
