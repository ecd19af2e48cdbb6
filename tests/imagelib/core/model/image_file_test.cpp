/*
 * Checks how image files are recognised by their first thirty bytes and how the type found selects
 * a description reader from a table. Headers are built in memory or written to a temporary
 * directory, and the same detection is run on buffers, paths, descriptors and handles. The reader
 * table is shared by the whole process, so tests swap entries through a guard that puts the old
 * one back. The remaining tests cover who owns the image held by a dImageFile when it is lent,
 * copied, assigned, handed out or replaced.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/model/image_file_exports.h"
#include "core/model/image_info_readers.h"
#include "support/temp_dir.h"

namespace {

// Pads with zeros to 30 bytes, the least that detection accepts; a smaller size gives a header
// that is too short.
std::vector<unsigned char> header(std::initializer_list<unsigned char> first, size_t size = 30) {
    std::vector<unsigned char> bytes(first);
    bytes.resize(size, 0);
    return bytes;
}

std::vector<unsigned char> text_header(const char* text, size_t size = 30) {
    std::vector<unsigned char> bytes(text, text + std::strlen(text));
    bytes.resize(size, 0);
    return bytes;
}

// Puts four bytes at offset 8, so at8 must have four readable ones. For "WOX" the fourth is the
// literal's terminating zero, and that zero is what separates a layered Wox file from a plain TIFF
// holding "WOX " there.
std::vector<unsigned char> tiff(bool little_endian, const char* at8) {
    auto bytes = little_endian ? header({'I', 'I', 42, 0}) : header({'M', 'M', 0, 42});
    std::memcpy(bytes.data() + 8, at8, 4);
    return bytes;
}

// Binds a stand-in description reader for one type and restores the real one afterwards.
class ReaderStandIn {
  public:
    ReaderStandIn(int type, dImageInfoReader reader)
        : type_(type), saved_(dFindImageInfoReader(type)) {
        dRegisterImageInfoReader(type, reader);
    }
    ~ReaderStandIn() { dRegisterImageInfoReader(type_, saved_); }

  private:
    int type_;
    dImageInfoReader saved_;
};

// Each pixel holds its own running number under an opaque alpha, so a copy can be checked at one
// spot: in a 4 x 3 image, row 2 column 3 is 2 x 4 + 3 = 11, or 0xFF00000B. The caller owns the
// result.
dDirectImage* direct_image(int w, int h) {
    auto* image = new dDirectImage;
    image->set_dimension(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = 0xFF000000u | uint32_t(y * w + x);
    return image;
}

} // namespace

TEST(FileType, SignaturesOfTheFirstThirtyBytes) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int type;
    };
    auto os2 = text_header("BA");
    // A bitmap array carries the signature of its first bitmap at offset 14; "BA" alone is not
    // accepted.
    os2[14] = 'B', os2[15] = 'M';
    const Case cases[] = {
        {"native stream, offset 3 not 0", text_header("woxz"), dFileWOX},
        {"GIF87a", text_header("GIF87a"), dFileGIF},
        {"GIF89a", text_header("GIF89a"), dFileGIF},
        {"GIF88a", text_header("GIF88a"), dFileUnknown},
        {"BMP", text_header("BM"), dFileBMP},
        {"OS/2 bitmap array", os2, dFileBMP},
        {"BA without BM at 14", text_header("BA"), dFileUnknown},
        {"JPEG", header({0xFF, 0xD8, 0xFF, 0xE0}), dFileJPEG},
        {"not JPEG", header({0xFF, 0xD8, 0x00}), dFileUnknown},
        {"little-endian TIFF", tiff(true, "abcd"), dFileTIFF},
        {"big-endian TIFF", tiff(false, "WOX "), dFileTIFF},
        {"layered Wox, little-endian", tiff(true, "WOX"), dFileWOX},
        {"layered Wox, big-endian", tiff(false, "WOX"), dFileWOX},
        {"PNG", header({137, 80, 78, 71, 13, 10, 26, 10}), dFilePNG},
        {"PNG with byte 7 changed", header({137, 80, 78, 71, 13, 10, 26, 11}), dFileUnknown},
        {"zeros", header({}), dFileUnknown},
        {"29 bytes of a BMP", text_header("BM", 29), dErrRead},
    };
    // A buffer below 30 bytes is a read error even when its signature is complete, as the last
    // case shows.
    for (const auto& c : cases)
        EXPECT_EQ(dImageFile::read_filetype(c.bytes.data(), int(c.bytes.size())), c.type) << c.name;
}

TEST(FileType, FilesAreLeftWhereTheyWere) {
    TempDir dir;
    auto bytes = text_header("GIF89a", 100);
    bytes[40] = 'x';
    auto path = dir.write("a.gif", bytes);
    EXPECT_EQ(dImageFile::read_filetype(path.c_str()), dFileGIF);
    EXPECT_EQ(dImageFile::read_filetype(dir.file("missing").c_str()), dErrOpen);

    int fd = ::open(path.c_str(), O_RDONLY);
    // Detection on a descriptor starts at the current position, not at the start of the file. From
    // offset 10 it sees no signature, and the position must be 10 again afterwards.
    ASSERT_EQ(::lseek(fd, 10, SEEK_SET), 10);
    EXPECT_EQ(dImageFile::read_filetype(fd), dFileUnknown);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 10);
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(dImageFile::read_filetype(fd), dFileGIF);
    char next;
    // Reading the next byte proves that the position was really put back, so a decoder can start
    // on the same descriptor.
    ASSERT_EQ(::read(fd, &next, 1), 1);
    EXPECT_EQ(next, 'G');
    ASSERT_EQ(::lseek(fd, 80, SEEK_SET), 80);
    EXPECT_EQ(dImageFile::read_filetype(fd), dErrRead); // only 20 bytes left
    ::close(fd);

    HANDLE handle = dCreateFileHandle(path.c_str(), dHandleRead);
    EXPECT_EQ(dImageFile::read_filetype(handle), dFileGIF);
    // Moving by 0 from the current position just reports it, which shows that the handle was
    // rewound too.
    EXPECT_EQ(dLseekFile(handle, 0, 1), 0);
    dWin::CloseHandle(handle);
}

TEST(ImageInfo, DispatchesToTheRegisteredReader) {
    // Static, so that the lambda can write to it without a capture.
    static long seen_position;
    auto reader = [](dImageInfo& info, InputData* in) {
        seen_position = in->tell();
        info.file_type = dFileGIF;
        info.width = 17;
        return 0;
    };
    auto bytes = text_header("GIF89a");
    dImageInfo info;
    {
        ReaderStandIn gif(dFileGIF, reader);
        EXPECT_EQ(dImageFile::read_imageinfo(info, bytes.data(), int(bytes.size())), 0);
        EXPECT_EQ(info.width, 17);
        // The reader must get the stream at its start, although the signature has already been
        // read from it.
        EXPECT_EQ(seen_position, 0);
        ReaderStandIn failing(dFileBMP, [](dImageInfo&, InputData*) { return -2100; });
        auto bmp = text_header("BM");
        // The reader's own error code is passed through unchanged.
        EXPECT_EQ(dImageFile::read_imageinfo(info, bmp.data(), 30), -2100);
    }
    // A null reader leaves the type without one, so a perfectly recognisable GIF now yields -1.
    ReaderStandIn none(dFileGIF, nullptr);
    EXPECT_EQ(dImageFile::read_imageinfo(info, bytes.data(), int(bytes.size())), -1);
    // A header that is too short also gives -1 here, not the dErrRead that read_filetype returns.
    // A path that cannot be opened keeps its own code.
    EXPECT_EQ(dImageFile::read_imageinfo(info, bytes.data(), 29), -1);
    auto unknown = text_header("hello");
    EXPECT_EQ(dImageFile::read_imageinfo(info, unknown.data(), 30), -1);
    EXPECT_EQ(dImageFile::read_imageinfo(info, "/no/such/file"), dErrOpen);
    // Registration is bounded at both ends: types below 0 or past dFilePNG are refused.
    EXPECT_FALSE(dRegisterImageInfoReader(dFilePNG + 1, reader));
    EXPECT_FALSE(dRegisterImageInfoReader(-1, reader));
}

TEST(ImageInfo, DefaultsAndKind) {
    dImageInfo info;
    EXPECT_EQ(info.type(), -1);
    EXPECT_EQ(info.file_type, -1);
    // -1 marks a field as not known yet, while width starts at 0 and the resolution at 72.
    EXPECT_EQ(info.screen_width, -1);
    EXPECT_EQ(info.width, 0);
    EXPECT_FLOAT_EQ(info.x_resolution, 72.0f);
}

TEST(ImageFileBase, BorrowedImagesOutliveTheFile) {
    dDirectImage* image = direct_image(3, 2);
    dImageFile* file = dCreateImageFile();
    // Passing false lends the image: the file points at it without taking it over.
    EXPECT_EQ(file->set_image(image, false), 0);
    EXPECT_EQ(file->image(), image);
    EXPECT_EQ(file->width(), 3);
    // There is no ownership to give up for a lent image, so the answer is false, and destroying
    // the file must leave the pixels readable.
    EXPECT_FALSE(file->remove_image_ownership(true));
    dDestroyImageFile(file);
    EXPECT_EQ(image->pixels(1)[2], 0xFF000005u); // still alive
    delete image;
}

TEST(ImageFileBase, CopiesOwnDeepCopies) {
    dDirectImage* image = direct_image(4, 3);
    dImageFile file;
    file.set_read_ops(5);
    ASSERT_EQ(file.set_image(image, true), 0);
    // The original is deleted before the file is looked at again, so a shallow copy would show up
    // here.
    delete image;
    ASSERT_NE(file.image(), nullptr);
    EXPECT_EQ(file.height(), 3);

    dImageFile* copy = dCreateImageFile(&file);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->image(), file.image());
    EXPECT_EQ(copy->image()->color_class(), dDirectImageClass);
    // The copy must keep the concrete image class as well as the pixels; pixel 11 of the 4 x 3
    // image carries 0x0B.
    EXPECT_EQ(static_cast<dDirectImage*>(copy->image())->pixels(2)[3], 0xFF00000Bu);
    EXPECT_EQ(copy->read_ops(), 5);

    dImageFile assigned;
    dPseudoImage pseudo;
    pseudo.set_dimension(2, 2, nullptr);
    assigned.set_image(&pseudo, true);
    // The target already owns an image of the other class, which the assignment has to replace by
    // a copy of the direct one.
    assigned = *copy;
    EXPECT_EQ(assigned.width(), 4);
    // Assigning a file to itself must not free the image before it is copied.
    assigned = assigned;
    EXPECT_EQ(assigned.width(), 4);
    dDestroyImageFile(copy);

    // Handing the image over: the file forgets it, the caller frees it.
    dImage* taken = assigned.image();
    // True means that ownership really moved. From here the file holds no image and would not free
    // it, so the caller has to.
    EXPECT_TRUE(assigned.remove_image_ownership(false));
    EXPECT_EQ(assigned.width(), 0);
    EXPECT_EQ(assigned.image(), nullptr);
    delete taken;

    // Its own image handed back, to copy or to lend, stays the file's and stays whole.
    dImage* own = file.image();
    for (bool copy : {true, false}) {
        // Freeing the old image before looking at the new one would destroy the very image being
        // set. Even when handed back as lent it remains the file's.
        EXPECT_EQ(file.set_image(own, copy), 0);
        ASSERT_EQ(file.image(), own);
        EXPECT_EQ(static_cast<dDirectImage*>(file.image())->pixels(2)[3], 0xFF00000Bu);
    }

    // Setting null is a valid way to drop the image and counts as success.
    EXPECT_EQ(file.set_image(nullptr, true), 0);
    EXPECT_EQ(file.image(), nullptr);
}

TEST(ImageFileBase, BaseAnswers) {
    dImageFile file;
    dImageInfo info;
    EXPECT_EQ(file.get_imageinfo(info), dErrUnsupported);
    EXPECT_EQ(file.set_imageinfo(info), dErrUnsupported);
    // The base class cannot store a resolution: the setters fail and the getters keep answering
    // 72.
    EXPECT_EQ(file.set_x_resolution(300), -1);
    EXPECT_EQ(file.set_y_fresolution(300.0f), -1);
    EXPECT_EQ(file.x_resolution(), 72);
    EXPECT_FLOAT_EQ(file.y_fresolution(), 72.0f);
    EXPECT_EQ(file.width(), 0);
    EXPECT_EQ(file.read_ops(), 0);
    // A null source gives an empty file object, not a null pointer.
    dImageFile* empty = dCreateImageFile(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->image(), nullptr);
    dDestroyImageFile(empty);
    dDestroyImageFile(nullptr);
}
