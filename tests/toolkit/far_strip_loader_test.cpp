// The loader and the image handle refuse a TIFF whose strip lies far beyond its end, from
// memory and from a path, and are left empty.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/far_strip_tiff.h"
#include "support/temp_dir.h"
#include "toolkit/v_generic.h"
#include "toolkit/v_image_handle.h"

namespace {

// One route into the loading code. The function returns true if the load reports success or leaves
// something loaded, so a single false proves both the refusal and the empty state.
struct Way {
    const char* name;
    std::function<bool(const std::vector<unsigned char>&, const std::string&)> load;
};

TEST(FarStripLoader, EveryWayOfLoadingRefusesIt) {
    const Way ways[] = {
        {"loader, memory",
         [](const auto& bytes, const auto&) {
             vGeneric loader;
             // The result is kept first so that the state is asked for only after the read has
             // finished.
             const bool read =
                 loader.read_memory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
             return read || loader.is_valid();
         }},
        {"loader, path",
         [](const auto&, const auto& path) {
             vGeneric loader;
             return loader.read_file(path.c_str()) || loader.is_valid();
         }},
        {"handle, memory",
         [](const auto& bytes, const auto&) {
             vImageHandle handle;
             // A handle is judged by the loader inside it, which must hold nothing after the
             // refusal.
             return handle.load_memory(reinterpret_cast<const char*>(bytes.data()),
                                       int(bytes.size())) ||
                    handle.loader().is_loaded();
         }},
        {"handle, path",
         [](const auto&, const auto& path) {
             vImageHandle handle;
             return handle.load_file(path.c_str()) || handle.loader().is_loaded();
         }},
    };
    TempDir dir;
    for (uint16_t compression : kFarStripCompressions) {
        const auto tiff = far_strip_tiff(compression);
        const std::vector<unsigned char> bytes(tiff.begin(), tiff.end());
        // Each compression overwrites the same file, so the path and memory routes see the same
        // bytes. Every route builds its own loader or handle, and nothing carries over from one to
        // the next.
        const std::string path = dir.write("far.tif", bytes);
        for (const Way& way : ways)
            EXPECT_FALSE(way.load(bytes, path)) << way.name << ", compression " << compression;
    }
}

} // namespace
