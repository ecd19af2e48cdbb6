#include <gtest/gtest.h>

#include <vector>

#include "composer/canvas/dirty_list.h"
#include "composer/document/com_rect.h"

namespace {

std::vector<RECT> entries(const DirtyList& list) {
    return {list.entries().begin(), list.entries().end()};
}

TEST(DirtyList, OverlapsMergeIntoTheFirstEntryOnly) {
    DirtyList list;
    list.Add(RECT{0, 0, 10, 10});
    list.Add(RECT{20, 0, 30, 10}); // touches nothing: new head
    EXPECT_EQ(entries(list), (std::vector<RECT>{{20, 0, 30, 10}, {0, 0, 10, 10}}));

    list.Add(RECT{25, 5, 40, 12}); // overlaps the head, which grows
    EXPECT_EQ(entries(list), (std::vector<RECT>{{20, 0, 40, 12}, {0, 0, 10, 10}}));

    // Overlaps both: only the first grows, and it is not merged again with the other.
    list.Add(RECT{5, 5, 22, 8});
    EXPECT_EQ(entries(list), (std::vector<RECT>{{5, 0, 40, 12}, {0, 0, 10, 10}}));

    list.Add(RECT{40, 0, 50, 12}); // shares an edge but no pixel
    EXPECT_EQ(list.entries().size(), 3u);

    RECT head;
    ASSERT_TRUE(list.PopHead(head));
    EXPECT_EQ(head, (RECT{40, 0, 50, 12}));
    list.Clear();
    EXPECT_FALSE(list.PopHead(head));
}

} // namespace
