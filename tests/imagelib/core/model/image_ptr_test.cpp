/*
 * Checks that the owning image handles destroy their image exactly once, whichever image class
 * they hold, and that ownership can move between handles or be released.
 */
#include <gtest/gtest.h>

#include <utility>

#include "core/model/image_ptr.h"

namespace {

// Images that count their destruction, so a test sees each freed exactly once.
int destroyed = 0;

struct CountedDirect : dDirectImage {
    ~CountedDirect() override { ++destroyed; }
};
struct CountedPseudo : dPseudoImage {
    ~CountedPseudo() override { ++destroyed; }
};

} // namespace

TEST(ImagePtr, EachHandleFreesItsImageOnceThroughTheLibrary) {
    destroyed = 0;
    { dDirectImagePtr direct(new CountedDirect); }
    { dPseudoImagePtr pseudo(new CountedPseudo); }
    { dImagePtr any(new CountedDirect); }
    EXPECT_EQ(destroyed, 3);
    { dImagePtr none; }
    EXPECT_EQ(destroyed, 3);
}

TEST(ImagePtr, OwnershipMovesToTheBaseHandleAndOutByRelease) {
    destroyed = 0;
    dDirectImagePtr direct(new CountedDirect);
    dImagePtr any(std::move(direct));
    // The moved-from handle must be empty, or both handles would free the same image.
    EXPECT_EQ(direct, nullptr);
    EXPECT_EQ(destroyed, 0);
    // release() hands back the raw pointer without freeing it, so a new handle has to take it
    // over.
    dImage* taken = any.release();
    EXPECT_EQ(destroyed, 0);
    dImagePtr again(taken);
    again.reset();
    EXPECT_EQ(destroyed, 1);
}
