// A GIF of many extensions before its frame: every reader both programs load GIF files with
// walks the page list once, never once per page from the first page (80,000 comments took
// the loader 20 s). The walks are counted by the links the container's get_page follows,
// not timed.

#include <gtest/gtest.h>

#include <string>

#include "formats/gif/gif_image.h"
#include "formats/gif/gif_image_file.h"
#include "support/gif_bytes.h"
#include "support/temp_dir.h"
#include "toolkit/gif_page_reader.h"
#include "toolkit/v_generic.h"
#include "toolkit/v_image_handle.h"

namespace {

constexpr int kExtensions = 6000;

/// kExtensions comments (or application blocks), then one 1 x 1 frame.
Bytes extensions_then_a_frame(bool application) {
    GifBytes g;
    g.start(1, 1, 2);
    for (int i = 0; i < kExtensions; ++i)
        if (application)
            g.netscape(0, "XMPDataX");
        else
            g.comment("");
    return g.image(1, 1, Bytes{1}).end().b;
}

/// The links get_page followed during `load`, which must succeed.
template <class Load> uint64_t links_during(Load load) {
    const uint64_t before = dGifPageLinksFollowed();
    EXPECT_TRUE(load());
    return dGifPageLinksFollowed() - before;
}

} // namespace

TEST(GifPageWalk, EveryReaderWalksThePagesOnce) {
    TempDir dir;
    for (const bool application : {false, true}) {
        const Bytes bytes = extensions_then_a_frame(application);
        const std::string path = dir.write(application ? "apps.gif" : "comments.gif", bytes);
        const uint64_t pages = kExtensions + 1;
        // Through the loader of both programs, which reads a file through the alias library.
        EXPECT_LE(links_during([&] {
                      vImageHandle handle;
                      return handle.load_file(path.c_str());
                  }),
                  pages)
            << application;
        EXPECT_LE(links_during([&] {
                      vGeneric loader;
                      return loader.read_file(path.c_str());
                  }),
                  pages)
            << application;
        // Pasted bytes go through the toolkit's page reader.
        EXPECT_LE(links_during([&] {
                      vImageHandle handle;
                      return handle.load_memory(reinterpret_cast<const char*>(bytes.data()),
                                                int(bytes.size()));
                  }),
                  pages)
            << application;
        // The library's own readers.
        EXPECT_LE(links_during([&] {
                      dGifImageFile file;
                      return file.read(path.c_str()) > 0;
                  }),
                  pages)
            << application;
        EXPECT_LE(links_during([&] {
                      vGifImageFile file;
                      return file.read(path.c_str()) > 0;
                  }),
                  pages)
            << application;
    }
}

// The counter itself: a walk by index costs the links from the first page.
TEST(GifPageWalk, GetPageCountsTheLinksItFollows) {
    dGifImage gif;
    for (int i = 0; i < 10; ++i)
        gif.add_page(new dGifCommentExtension);
    const uint64_t before = dGifPageLinksFollowed();
    for (int i = 0; i < gif.number_pages(); ++i)
        ASSERT_NE(gif.get_page(i), nullptr);
    EXPECT_EQ(dGifPageLinksFollowed() - before, 45u);
}
