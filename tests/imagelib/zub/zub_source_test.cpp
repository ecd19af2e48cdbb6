// A source of libzub's wrappers is only read: it may lie in read-only memory, and callers'
// threads may run effects from one source at once.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "core/model/image_ptr.h"
#include "zub/zub_combine.h"
#include "zub/zub_distortions.h"
#include "zub/zub_filters.h"
#include "zub_recorder.h"

namespace {

uint32_t pattern_pixel(int x, int y) {
    return uint32_t((x * 13 + y * 7) % 256) << 24 | uint32_t((x * 37 + y * 91) % 251) << 16 |
           uint32_t((x * x + 3 * y) % 253) << 8 | uint32_t((x ^ y) * 7 % 256);
}

void fill_pattern(const dDirectImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.pixels(y)[x] = pattern_pixel(x, y);
}

/// A patterned picture in pages of its own, which protect() makes read-only: writing a
/// byte of it then ends the process.
class ReadOnlyPicture {
  public:
    ReadOnlyPicture(int width, int height) {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        bytes_ = (std::size_t(width) * height * 4 + page - 1) / page * page;
        void* pages =
            mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        pages_ = pages == MAP_FAILED ? nullptr : static_cast<unsigned char*>(pages);
        if (pages_) image_.set_dimension(width, height, pages_);
        fill_pattern(image_);
    }
    ~ReadOnlyPicture() {
        if (pages_) munmap(pages_, bytes_);
    }
    ReadOnlyPicture(const ReadOnlyPicture&) = delete;
    ReadOnlyPicture& operator=(const ReadOnlyPicture&) = delete;

    bool protect() { return pages_ && mprotect(pages_, bytes_, PROT_READ) == 0; }
    const dDirectImage& image() const { return image_; }

  private:
    unsigned char* pages_ = nullptr;
    std::size_t bytes_ = 0;
    dDirectImage image_;
};

/// An in-place call of one source into dst, and its two-source forms.
struct SourceCase {
    const char* name;
    std::function<int(dDirectImage*, const dDirectImage*)> run;
};

const SourceCase kSourceCases[] = {
    {"Negate", [](dDirectImage* d, const dDirectImage* s) { return dZUBNegateImage(d, s); }},
    {"Median3x3", [](dDirectImage* d, const dDirectImage* s) { return dZUBMedian3x3Image(d, s); }},
    {"BlurFilter",
     [](dDirectImage* d, const dDirectImage* s) {
         return dZUBBlurFilterImage(d, s, 0.1f, 0.05f, 2, 2);
     }},
    {"Vortex",
     [](dDirectImage* d, const dDirectImage* s) {
         return dZUBVortexImage(d, s, 0.1f, -0.2f, 90.0f, 1.0f, 0.5f, 0, 0);
     }},
    {"Add with itself",
     [](dDirectImage* d, const dDirectImage* s) { return dZUBAddImage(d, s, s); }},
    {"Sub from another",
     [](dDirectImage* d, const dDirectImage* s) {
         const dDirectImage other = make_image(s->width(), s->height(), 0xff405060u);
         return dZUBSubImage(d, &other, s);
     }},
};

// Every wrapper's source in read-only memory: no byte of it is written (a write would end
// the process), and the result is the one from the same pixels in writable memory.
TEST(ZubSource, ASourceInReadOnlyMemoryIsReadAsAnyOther) {
    ReadOnlyPicture picture(67, 45);
    const dDirectImage& read_only = picture.image();
    ASSERT_NE(read_only.buffer(), nullptr);
    const std::vector<uint32_t> before = pixels_of(read_only);
    ASSERT_TRUE(picture.protect());
    const dDirectImage writable = make_image(67, 45);
    fill_pattern(writable);
    for (const SourceCase& c : kSourceCases) {
        dDirectImage got = make_image(67, 45), expected = make_image(67, 45);
        ASSERT_EQ(c.run(&expected, &writable), 0) << c.name;
        ASSERT_EQ(c.run(&got, &read_only), 0) << c.name;
        EXPECT_EQ(pixels_of(got), pixels_of(expected)) << c.name;
    }
    const dDirectImagePtr made(dZUBEmbossImage(&read_only, 2.0f, 1, 3, 1));
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(pixels_of(read_only), before);
    zub_recorder().reset();
}

// Two threads run effects from one source at once, as a program making two previews does:
// each gets what one thread alone gets, and the source is as it was.
TEST(ZubSourceThreads, TwoThreadsRunEffectsFromOneSourceAsOneThreadDoes) {
    constexpr int kWidth = 301, kHeight = 203;
    const dDirectImage source = make_image(kWidth, kHeight);
    fill_pattern(source);
    const std::vector<uint32_t> before = pixels_of(source);
    constexpr int kThreads = 2;
    const SourceCase* mine[kThreads][3] = {
        {&kSourceCases[0], &kSourceCases[2], &kSourceCases[4]},
        {&kSourceCases[1], &kSourceCases[3], &kSourceCases[5]},
    };
    std::vector<uint32_t> alone[kThreads][3];
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < 3; ++k) {
            dDirectImage dst = make_image(kWidth, kHeight);
            ASSERT_EQ(mine[t][k]->run(&dst, &source), 0) << mine[t][k]->name;
            alone[t][k] = pixels_of(dst);
        }
    int differing[kThreads] = {};
    std::atomic<int> ready{0};
    const auto work = [&](int t) {
        // Both threads start their rounds together.
        ready.fetch_add(1);
        while (ready.load() < kThreads)
            std::this_thread::yield();
        for (int round = 0; round < 6; ++round)
            for (int k = 0; k < 3; ++k) {
                dDirectImage dst = make_image(kWidth, kHeight);
                if (mine[t][k]->run(&dst, &source) != 0 || pixels_of(dst) != alone[t][k])
                    ++differing[t];
            }
    };
    std::thread first(work, 0), second(work, 1);
    first.join();
    second.join();
    EXPECT_EQ(differing[0], 0);
    EXPECT_EQ(differing[1], 0);
    EXPECT_EQ(source.error(), 0);
    EXPECT_EQ(pixels_of(source), before);
    zub_recorder().reset();
}

} // namespace
