// The cause a load names for a picture that does not open: the loader both programs read
// files and pasted bytes with keeps the image library's code of every reader, and words it.

#include <gtest/gtest.h>

#include "support/damaged_pictures.h"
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

TEST(FailureCause, TheLibrarysCodesThatSayMoreThanTheirToolkitCode) {
    EXPECT_STREQ(vErrorText(dOk), "");
    EXPECT_STREQ(vErrorText(dErrOpen), "the file cannot be opened");
    EXPECT_STREQ(vErrorText(dErrRead), damaged_pictures::kEndsEarly);
    EXPECT_STREQ(vErrorText(dErrWrite), "the file cannot be written");
    // The others say what their toolkit code says.
    for (const int code : {dErrMalformed, dErrCorrupt, dErrNoMemory, dErrInvalidArg, dErrFailure})
        EXPECT_STREQ(vErrorText(code), vStatusText(vStatusToCode(code))) << code;
}
