// The generic loader's recognition of a buffer by its content: whatever it reads must be a
// valid image whose size it can tell, and a failed read must leave the loader empty.
// Metafiles that draw text need the offscreen application.

#include <cstddef>
#include <cstdint>

#include "offscreen_app.h"
#include "toolkit/v_generic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    EnsureOffscreenApplication();
    vGeneric loader;
    const bool read = loader.read_memory(reinterpret_cast<const char*>(data), int(size));
    if (read != loader.is_valid()) __builtin_trap();
    int width = 0, height = 0;
    loader.size(width, height);
    if (read && (width <= 0 || height <= 0)) __builtin_trap();
    if (!read && (width != 0 || height != 0 || loader.properties())) __builtin_trap();
    return 0;
}
