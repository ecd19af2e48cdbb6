// The file readers from callers' threads: several threads read the same bytes at once, each
// into a file object of its own, and each gets what one thread alone gets. (The thread
// check runs this under ThreadSanitizer: libpng, libjpeg and libtiff keep their state per
// file, the readers theirs per object.)

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/model/image.h"
#include "formats/bmp/bmp_image_file.h"
#include "formats/gif/gif_image_file.h"
#include "formats/jpeg/jpeg_image_file.h"
#include "formats/png/png_image_file.h"
#include "formats/tiff/tiff_image_file.h"
#include "support/gif_bytes.h"
#include "support/temp_dir.h"

namespace {

/// The pixel bytes a reader makes of the file, row by row without padding; empty when the
/// read failed.
template <class File> Bytes read_pixels(const Bytes& bytes) {
    File file;
    if (file.read(bytes.data(), int(bytes.size())) <= 0 || !file.image()) return {};
    const dImage* image = file.image();
    Bytes pixels;
    for (int y = 0; y < image->height(); ++y) {
        const unsigned char* row = image->template row<unsigned char>(y);
        pixels.insert(pixels.end(), row, row + image->row_pixel_bytes());
    }
    return pixels;
}

/// The file's bytes as the format's writer makes them from the picture.
template <class File> Bytes written(const dDirectImage& picture) {
    File file;
    if constexpr (std::is_same_v<File, dJPGImageFile>) {
        // A JPEG writer is told its settings first.
        dJPGImageInfo settings;
        settings.h_sample_factor = 2;
        settings.v_sample_factor = 1;
        file.set_imageinfo(settings);
    }
    const TempDir folder;
    const std::string path = folder.file("picture");
    if (file.set_image(&picture, true) != 0 || file.write(path.c_str()) <= 0) return {};
    return TempDir::read(path);
}

struct ReaderFormat {
    const char* name;
    std::function<Bytes(const dDirectImage&)> write;
    std::function<Bytes(const Bytes&)> read;
};

const ReaderFormat kReaderFormats[] = {
    {"BMP", written<dBMPImageFile>, read_pixels<dBMPImageFile>},
    // The GIF writer takes palette pictures only: a stream of 251 colours.
    {"GIF",
     [](const dDirectImage& picture) {
         const int w = picture.width(), h = picture.height();
         return GifBytes()
             .start(w, h, 8)
             .descriptor(0, 0, w, h)
             .data(ramp(w, h, 251), w, h, 8)
             .end()
             .b;
     },
     read_pixels<dGifImageFile>},
    {"JPEG", written<dJPGImageFile>, read_pixels<dJPGImageFile>},
    {"PNG", written<dPNGImageFile>, read_pixels<dPNGImageFile>},
    {"TIFF", written<dTIFImageFile>, read_pixels<dTIFImageFile>},
};

/// A picture with some of everything: colour ramps, a few flat areas.
std::unique_ptr<dDirectImage> reader_picture() {
    auto image = std::make_unique<dDirectImage>();
    image->set_dimension(173, 119, nullptr);
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x)
            image->pixels(y)[x] = 0xff000000u | uint32_t(x * 3 % 256) << 16 |
                                  uint32_t((y / 8) * 32 % 256) << 8 | uint32_t((x ^ y) & 0xC0);
    return image;
}

TEST(ReaderThreads, SeveralThreadsReadOneFileAsOneThreadDoes) {
    const std::unique_ptr<dDirectImage> picture = reader_picture();
    for (const ReaderFormat& format : kReaderFormats) {
        const Bytes bytes = format.write(*picture);
        ASSERT_FALSE(bytes.empty()) << format.name;
        const Bytes alone = format.read(bytes);
        ASSERT_FALSE(alone.empty()) << format.name;
        constexpr int kThreads = 4;
        std::atomic<int> ready{0};
        int differing[kThreads] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // The threads start their reads together.
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                for (int round = 0; round < 3; ++round)
                    if (format.read(bytes) != alone) ++differing[t];
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(differing[t], 0) << format.name << " thread " << t;
    }
}

} // namespace
