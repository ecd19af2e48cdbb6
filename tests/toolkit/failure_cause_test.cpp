// The cause a load names for a picture that does not open: the loader both programs read
// files and pasted bytes with keeps the image library's code of every reader, and words it.

#include <gtest/gtest.h>

#include "formats/gif/gif_image.h"
#include "support/damaged_pictures.h"
#include "support/gif_bytes.h"
#include "support/temp_dir.h"
#include "toolkit/status_code.h"
#include "toolkit/v_image_handle.h"

TEST(FailureCause, EachDamagedPictureNamesItsCauseFromAFileAndFromItsBytes) {
    TempDir scratch;
    for (const damaged_pictures::Case& c : damaged_pictures::cases()) {
        vImageHandle handle;
        EXPECT_EQ(handle.load_file(scratch.write(c.name, c.bytes).c_str()), c.status == 0)
            << c.name;
        EXPECT_EQ(handle.last_status(), c.status) << c.name;
        EXPECT_EQ(handle.failure_cause(), c.cause) << c.name;
        // Bytes pasted from another program are read by the same readers.
        EXPECT_EQ(
            handle.load_memory(reinterpret_cast<const char*>(c.bytes.data()), int(c.bytes.size())),
            c.status == 0)
            << c.name;
        EXPECT_EQ(handle.failure_cause(), c.cause) << c.name;
    }
}

// A GIF cut inside its picture data ends early, by path and from memory: the bytes of the
// sub-block the cut went through are decoded, and the frame keeps what came before it.
TEST(FailureCause, AGifCutInsideItsPictureDataEndsEarly) {
    GifBytes whole;
    whole.start(64, 64, 2).image(64, 64, ramp(64, 64, 4)).end();
    const Bytes cut(whole.b.begin(), whole.b.begin() + long(whole.b.size() / 2));
    TempDir scratch;
    vImageHandle handle;
    EXPECT_FALSE(handle.load_file(scratch.write("cut.gif", cut).c_str()));
    EXPECT_EQ(handle.failure_cause(), damaged_pictures::kEndsEarly);
    EXPECT_FALSE(handle.load_memory(reinterpret_cast<const char*>(cut.data()), int(cut.size())));
    EXPECT_EQ(handle.failure_cause(), damaged_pictures::kEndsEarly);
    dGifImage gif;
    EXPECT_EQ(gif.read(cut.data(), int(cut.size())), dErrRead);
    const auto* frame = dynamic_cast<const dGifImageData*>(gif.get_page(0));
    ASSERT_TRUE(frame && frame->buffer());
    EXPECT_EQ(frame->row<unsigned char>(0)[5], 1);
}

TEST(FailureCause, TheLibrarysCodesThatSayMoreThanTheirToolkitCode) {
    EXPECT_STREQ(vErrorText(dOk), "");
    EXPECT_STREQ(vErrorText(dErrOpen), "the file cannot be opened");
    EXPECT_STREQ(vErrorText(dErrRead), damaged_pictures::kEndsEarly);
    EXPECT_STREQ(vErrorText(dErrWrite), "the file cannot be written");
    // The others say what their toolkit code says.
    for (const int code : {dErrMalformed, dErrCorrupt, dErrNoMemory, dErrInvalidArg, dErrFailure})
        EXPECT_STREQ(vErrorText(code), vStatusText(vStatusToCode(code))) << code;
}
