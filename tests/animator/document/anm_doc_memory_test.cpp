#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "animator/document/anm_doc.h"
#include "animator/document/doc_fixtures.h"
#include "core/model/colormap.h"
#include "formats/gif/gif_image.h"
#include "support/libc_interposition.h"

namespace {

// While set, every request for this many bytes or more fails as it would with the memory
// used up; smaller ones still succeed, so the program around the open keeps working.
size_t refuse_from = 0;

} // namespace

#if QUOR_INTERPOSE_LIBC
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

static bool refused(size_t size) {
    return refuse_from != 0 && size >= refuse_from;
}

void* malloc(size_t size) {
    return refused(size) ? nullptr : __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    return count != 0 && refused(count * size) ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    return refused(size) ? nullptr : __libc_realloc(block, size);
}
}
#endif

TEST(AnmDocMemory, AnOpenThatRunsOutOfMemorySaysSo) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns the allocator";
    // One 1000 x 1000 frame: its file takes a few kilobytes, its decoded indices a megabyte
    // and its palette picture (two bytes a pixel) two.
    dGifImage gif;
    gif.logical_screen.logical_screen_width = 1000;
    gif.logical_screen.logical_screen_height = 1000;
    dColormap map(2);
    map.set_color(0, 0, 0, 0, 255);
    map.set_color(1, 255, 255, 255, 255);
    gif.set_colormap(map);
    auto* page = new dGifImageData;
    page->set_dimension(1000, 1000, nullptr);
    // A new raster is not cleared; recycled heap bytes would not compress into the buffer.
    std::memset(page->buffer(), 0, size_t(page->size()));
    page->lzw_minimum_code_size = 2;
    gif.add_page(page);
    std::vector<uint8_t> bytes(256 * 1024);
    const int n = gif.write(bytes.data(), int(bytes.size()));
    ASSERT_GT(n, 0);
    bytes.resize(size_t(n));
    anm_test::TempFolder folder;
    anm_test::WriteBytes(folder / "big.gif", bytes);

    CAnmDoc doc;
    std::vector<std::string> details;
    doc.SetPrompts({{}, {}, [&](platform::DocumentFailure, const auto&, const std::string& d) {
                        details.push_back(d);
                    }});
    ASSERT_TRUE(doc.FileOpen(folder / "big.gif"));
    refuse_from = 1536 * 1024;
    const bool opened = doc.FileOpen(folder / "big.gif");
    refuse_from = 0;
    EXPECT_FALSE(opened);
    EXPECT_EQ(details, std::vector<std::string>{"there is not enough memory"});
}
