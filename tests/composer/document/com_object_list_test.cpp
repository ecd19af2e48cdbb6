/*
 * Builds small stacks of one-colour objects at known places and checks how a CComObList stores,
 * finds, measures, moves and aligns them. AddHead puts an object on top while positions count from
 * the bottom, so the first object added has position 0 and is also the reference for alignment.
 * The lists that receive objects are OwnedLists, so the raw pointers a test keeps stay valid only
 * as long as its list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "composer/document/com_object_list.h"
#include "composer/document/com_rect.h"
#include "composer/document/document_classes.h"
#include "composer/document/document_fixtures.h"
#include "platform/documents/archive.h"

using platform::CArchive;
using platform::CArchiveException;

namespace {

/// A list that deletes its objects with itself.
struct OwnedList : CComObList {
    // Objects added to the list are deleted here, so a test must not also own one of them.
    ~OwnedList() override { DeleteAll(); }
};

TEST(ComObList, StoresAndLoadsObjectsInStackOrder) {
    OwnedList list;
    list.AddHead(MakeObject(4, 3, 0, 0, 0xFF112233));
    list.AddHead(MakeObject(5, 2, 10, 20, 0xFF445566));
    list.AddHead(MakeObject(1, 1, -3, 7, 0x80FFFFFF));

    // Serialize works in both directions: an archive made without bytes writes, one made from
    // bytes and the class table reads.
    CArchive out;
    list.Serialize(out);
    const std::vector<uint8_t> bytes = out.DetachBuffer();

    OwnedList back;
    CArchive in(bytes, DocumentClasses());
    back.Serialize(in);
    ASSERT_EQ(back.GetCount(), 3);
    // The three objects differ in bounds, so a load that reversed the stack would fail here.
    for (int i = 0; i < 3; ++i) {
        CComDib* a = list.GetAtPosition(i);
        CComDib* b = back.GetAtPosition(i);
        EXPECT_EQ(BoundOf(*a), BoundOf(*b)) << i;
        EXPECT_EQ(b->GetImage(kSourceImage)->pixels(0)[0], a->GetImage(kSourceImage)->pixels(0)[0]);
        EXPECT_STREQ(b->GetRuntimeClass()->m_lpszClassName, "CComDib");
    }
}

TEST(ComObList, LoadRefusesDamagedCountsAndLeavesTheListAlone) {
    struct Case {
        // The first four bytes are the object count, low byte first: 00 00 00 40 is 0x40000000, or
        // 1,073,741,824.
        std::vector<uint8_t> bytes;
        bool throws;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, false},             // no objects
        {{0xFF, 0xFF, 0xFF, 0xFF}, false}, // a negative count reads nothing
        {{0x00, 0x00, 0x00, 0x40}, true},  // a billion objects in no bytes
        {{1, 0, 0, 0, 0, 0}, true},        // a null object in a stack
        {{2, 0, 0, 0, 0xFF, 0xFF, 0, 0, 6, 0, 'C', 'O', 'b', 'j', 'e', 'c'}, true},
    };
    for (const Case& c : cases) {
        OwnedList list;
        CArchive in(c.bytes, DocumentClasses());
        if (c.throws)
            EXPECT_THROW(list.Serialize(in), CArchiveException);
        else
            list.Serialize(in);
        // The list started empty, so this also shows that a load that throws leaves no partly read
        // objects behind.
        EXPECT_TRUE(list.IsEmpty());
    }
}

TEST(ComObList, HitTestSeesThroughTransparentPixels) {
    OwnedList list;
    CComDib* lower = MakeObject(10, 10, 0, 0, 0xFF0000FF);
    CComDib* upper = MakeObject(10, 10, 5, 5, 0xFF00FF00);
    upper->GetImage(kSourceImage)->pixels(0)[0] = 0x00000000; // canvas (5, 5)
    list.AddHead(lower);
    list.AddHead(upper);
    // The upper object covers 5 to 14 on both axes, so (6, 6) meets its opaque pixel (1, 1), (5,
    // 5) falls through its clear pixel to the lower object, and (15, 15) is just outside.
    EXPECT_EQ(list.HitTest(dPoint(6, 6)), upper);
    EXPECT_EQ(list.HitTest(dPoint(5, 5)), lower);
    EXPECT_EQ(list.HitTest(dPoint(12, 12)), upper);
    EXPECT_EQ(list.HitTest(dPoint(15, 15)), nullptr);
    EXPECT_EQ(CComObList().HitTest(dPoint(0, 0)), nullptr);
}

TEST(ComObList, PositionsCountFromTheBottom) {
    OwnedList list;
    for (int i = 0; i < 5; ++i)
        list.AddHead(MakeObject(1, 1, i, 0, 0xFF000000));
    EXPECT_EQ(list.IndexOf(list.GetHead()), 4);
    EXPECT_EQ(list.IndexOf(list.GetTail()), 0);
    // Never added to the list, so it needs an owner of its own.
    std::unique_ptr<CComDib> stranger(MakeObject(1, 1, 0, 0, 0));
    EXPECT_EQ(list.IndexOf(stranger.get()), -1);
    EXPECT_EQ(list.GetAtPosition(2)->GetPosition().x, 2);
    EXPECT_EQ(list.GetAtPosition(5), nullptr);
    EXPECT_EQ(list.Above(list.GetHead()), nullptr);
    EXPECT_EQ(list.Below(list.GetTail()), nullptr);
}

TEST(ComObList, BoundRectAndGroupMove) {
    OwnedList list;
    CComDib* a = MakeObject(10, 10, 0, 0, 0xFF000000);
    CComDib* b = MakeObject(5, 5, 20, 30, 0xFF000000);
    list.AddHead(a);
    list.AddHead(b);
    std::vector<RECT> each;
    EXPECT_EQ(list.GetBoundRect(&each), (RECT{0, 0, 25, 35}));
    ASSERT_EQ(each.size(), 2u);
    EXPECT_EQ(each[0], BoundOf(*b)); // top-most first

    // Only a rectangle equal to the current bounds gives 0; a different size with the same corner
    // gives 1 although the offset is zero.
    EXPECT_EQ(list.MoveTo(RECT{0, 0, 25, 35}), 0);
    EXPECT_EQ(list.MoveTo(RECT{0, 0, 99, 99}), 1); // same top-left: nobody moves
    EXPECT_EQ(a->GetPosition().x, 0);

    RECT old;
    // The offset comes from the top-left corners alone, here (100, 50), and applies to every
    // object: b goes from (20, 30) to (120, 80).
    EXPECT_EQ(list.MoveTo(RECT{100, 50, 0, 0}, &old), 1);
    EXPECT_EQ(old, (RECT{0, 0, 25, 35}));
    EXPECT_EQ(BoundOf(*a), (RECT{100, 50, 110, 60}));
    EXPECT_EQ(BoundOf(*b), (RECT{120, 80, 125, 85}));
    EXPECT_EQ(CComObList().MoveTo(RECT{1, 1, 2, 2}), 0);
}

TEST(ComObList, AlignsToTheBottomMostObject) {
    // Reference (100, 100, 200, 150); a 10 x 10 object starting at (0, 0).
    const struct {
        // Modes 1, 3, 5 and 7 change one axis and keep the other. Mode 4 centres: 100 + (100 - 10)
        // / 2 = 145 and 100 + (50 - 10) / 2 = 120. Mode 9 matches no alignment and moves nothing.
        int mode;
        RECT expected;
    } cases[] = {
        {0, {100, 100, 110, 110}}, {1, {0, 100, 10, 110}},    {2, {190, 100, 200, 110}},
        {3, {100, 0, 110, 10}},    {4, {145, 120, 155, 130}}, {5, {190, 0, 200, 10}},
        {6, {100, 140, 110, 150}}, {7, {0, 140, 10, 150}},    {8, {190, 140, 200, 150}},
        {9, {0, 0, 10, 10}},
    };
    for (const auto& c : cases) {
        OwnedList list;
        // The reference must be added first to lie at the bottom.
        list.AddHead(MakeObject(100, 50, 100, 100, 0xFF000000));
        CComDib* object = MakeObject(10, 10, 0, 0, 0xFF000000);
        list.AddHead(object);
        EXPECT_EQ(list.Align(c.mode), c.mode != 9) << c.mode;
        EXPECT_EQ(BoundOf(*object), c.expected) << c.mode;
        EXPECT_FALSE(list.Align(c.mode)) << "already aligned, mode " << c.mode;
    }
    // A lone object is its own reference, so nothing is left to move.
    OwnedList single;
    single.AddHead(MakeObject(10, 10, 0, 0, 0xFF000000));
    EXPECT_FALSE(single.Align(0));
}

} // namespace
