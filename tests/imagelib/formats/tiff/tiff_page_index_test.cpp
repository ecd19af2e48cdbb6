// Reading a file's pages one after another: the reads together cost about what one walk of
// the chain of directories costs, and a file that changed between two reads is read anew.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/io/input_data.h"
#include "core/model/image.h"
#include "formats/codec/codec_bridges.h"
#include "formats/tiff/tiff_image_file.h"
#include "formats/tiff/tiff_reader.h"
#include "tiff_fixtures.h"

namespace {

// Temporary files start empty; libtiff writes them.
const std::vector<uint8_t> kNoBytes;

// Writes a page of one grey row for each width through libtiff; page i's samples are all
// (first + i) mod 256.
void write_pages(const std::string& path, const std::vector<int>& widths, int first) {
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    for (size_t i = 0; i < widths.size(); ++i) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(widths[i]));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        std::vector<uint8_t> row(static_cast<size_t>(widths[i]), uint8_t(first + int(i)));
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), 0, 0), 1);
        ASSERT_TRUE(TIFFWriteDirectory(tif));
    }
    TIFFClose(tif);
}

std::vector<uint8_t> bytes_of_pages(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The read calls this process has made, as the kernel counts them.
long read_calls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscr:") return value;
    return -1;
}

// The sample of the first pixel of what the file read.
int first_sample(dTIFImageFile& file) {
    const dImage* image = file.image();
    if (!image || image->color_class() != dPseudoImageClass) return -1;
    return static_cast<const dPseudoImage*>(image)->pixels(0)[0] & 0xFF;
}

struct Order {
    const char* name;
    bool backward;
    // Reads the page through the form under test: true on success.
    std::function<bool(dTIFImageFile&, const std::string&, int)> read;
};

void PrintTo(const Order& order, std::ostream* out) {
    *out << order.name;
}

class PagesInTurn : public ::testing::TestWithParam<Order> {};

TEST_P(PagesInTurn, CostAboutOneWalkOfTheChain) {
    // Following the chain from the first page for every read costs about pages² / 2 steps;
    // each step is a read call or two.
    constexpr int kPages = 2000;
    TempTiff temp(kNoBytes);
    write_pages(temp.path(), std::vector<int>(kPages, 1), 0);
    const Order& order = GetParam();
    dTIFImageFile file;
    const long before = read_calls();
    ASSERT_GE(before, 0);
    for (int i = 0; i < kPages; ++i) {
        const int page = order.backward ? kPages - 1 - i : i;
        ASSERT_TRUE(order.read(file, temp.path(), page)) << page << " " << file.error();
        ASSERT_EQ(file.total_page(), kPages);
        if (file.image()) {
            ASSERT_EQ(first_sample(file), page % 256) << page;
        }
    }
    // Each read opens the file anew and reads its header, its first directory and its own
    // page; the chain is walked twice in all, once to count the pages.
    EXPECT_LT(read_calls() - before, 16L * kPages);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PagesInTurn,
    ::testing::Values(Order{"PathForward", false,
                            [](dTIFImageFile& file, const std::string& path, int page) {
                                return file.read(path.c_str(), page) > 0;
                            }},
                      Order{"DescriptorBackward", true,
                            [](dTIFImageFile& file, const std::string& path, int page) {
                                const int descriptor = ::open(path.c_str(), O_RDONLY);
                                const bool read = file.read_info(descriptor, page);
                                ::close(descriptor);
                                return read;
                            }}),
    [](const ::testing::TestParamInfo<Order>& info) { return std::string(info.param.name); });

class ChangedFile : public ::testing::TestWithParam<bool> {};

TEST_P(ChangedFile, IsReadAnew) {
    const bool replaced = GetParam();
    TempTiff temp(kNoBytes);
    write_pages(temp.path(), {1, 1, 1, 1, 1, 1}, 10);
    dTIFImageFile file;
    ASSERT_GT(file.read(temp.path().c_str(), 4), 0);
    ASSERT_EQ(file.total_page(), 6);
    // Fewer pages, wider after the first: the first directory lies where it did, the
    // others do not.
    const std::vector<int> widths{1, 3, 3};
    if (replaced) {
        const std::string other = temp.path() + ".new";
        write_pages(other, widths, 100);
        ASSERT_EQ(std::rename(other.c_str(), temp.path().c_str()), 0);
    } else {
        write_pages(temp.path(), widths, 100);
    }
    ASSERT_EQ(file.read(temp.path().c_str(), 2), 3) << file.error();
    EXPECT_EQ(file.total_page(), 3);
    EXPECT_EQ(first_sample(file), 102);
    // A page the old file had fails as it fails for a reader new to the file.
    dTIFImageFile fresh;
    EXPECT_EQ(fresh.read(temp.path().c_str(), 4), 0);
    EXPECT_EQ(file.read(temp.path().c_str(), 4), 0);
    EXPECT_NE(file.error(), 0);
    EXPECT_EQ(file.error(), fresh.error());
}

INSTANTIATE_TEST_SUITE_P(Tiff, ChangedFile, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ReplacedByRename" : "InPlace");
                         });

// A reader over the bytes of the file at path, with index, opened.
struct IndexedReader {
    std::vector<uint8_t> bytes;
    InputData in;
    OTiffRdr reader;
    bool opened;
    IndexedReader(const std::string& path, dTiffPageIndex& index)
        : bytes(bytes_of_pages(path)), in(bytes.data(), int(bytes.size())) {
        reader.set_page_index(&index);
        reader.bind(&in, input_data_read, input_data_seek);
        opened = reader.open();
    }
};

// The reader trusts its caller that the index is the file's. One found in other bytes still
// reads pages or fails with a status, never reaching beyond the bytes.
TEST(TiffPageIndex, AnIndexOfOtherBytesReadsAPageOrFails) {
    TempTiff six(kNoBytes), two(kNoBytes), wide(kNoBytes);
    write_pages(six.path(), {1, 1, 1, 1, 1, 1}, 10);
    write_pages(two.path(), {1, 1}, 50);
    write_pages(wide.path(), {3, 3, 3}, 100);
    dTiffPageIndex index;
    {
        IndexedReader first(six.path(), index);
        ASSERT_TRUE(first.opened);
        ASSERT_TRUE(first.reader.select_page(5));
        ASSERT_EQ(index.known(), 6);
    }
    // The same first directory: the index's page count and offsets are taken.
    IndexedReader same_start(two.path(), index);
    ASSERT_TRUE(same_start.opened);
    EXPECT_EQ(same_start.reader.page_count(), 6);
    EXPECT_TRUE(same_start.reader.select_page(1));
    EXPECT_EQ(same_start.reader.image_width(), 1u);
    // Beyond the end of these bytes.
    IndexedReader beyond(two.path(), index);
    ASSERT_TRUE(beyond.opened);
    EXPECT_FALSE(beyond.reader.select_page(4));
    EXPECT_NE(beyond.reader.status.code, 0);
    // Another first directory: the pages are counted and found again.
    IndexedReader other_start(wide.path(), index);
    ASSERT_TRUE(other_start.opened);
    EXPECT_EQ(other_start.reader.page_count(), 3);
    ASSERT_TRUE(other_start.reader.select_page(2));
    EXPECT_EQ(other_start.reader.image_width(), 3u);
    EXPECT_EQ(index.page_count(), 3);
}

} // namespace
