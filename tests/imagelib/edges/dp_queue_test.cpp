#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "edges/dp_queue.h"

// GCC says AddressSanitizer is on with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QUOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUOR_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef QUOR_ADDRESS_SANITIZER
#define QUOR_ADDRESS_SANITIZER 0
#endif

namespace {

std::vector<dDPPixel> nodes_with_costs(int n, uint32_t seed) {
    std::vector<dDPPixel> nodes(n);
    for (dDPPixel& node : nodes) {
        seed = seed * 214013u + 2531011u;
        node = {0, float((seed >> 16) % 50)};
    }
    return nodes;
}

} // namespace

TEST(DPHeap, TakesEntriesOutCheapestFirstAndByPosition) {
    auto nodes = nodes_with_costs(3000, 5);
    dDPHeap heap;
    EXPECT_EQ(heap.top(), nullptr);
    EXPECT_EQ(heap.remove(nullptr), nullptr);
    EXPECT_EQ(heap.find(&nodes[0]), 0);
    for (dDPPixel& node : nodes)
        ASSERT_EQ(heap.push(&node), 0);
    EXPECT_EQ(heap.capacity(), 3072);
    for (int i = 0; i < 3000; ++i)
        EXPECT_EQ(heap.find(&nodes[i]), nodes[i].flags & dDPPositionMask);

    // Taking out arbitrary entries keeps the order of the rest.
    for (int i = 0; i < 3000; i += 7) {
        ASSERT_EQ(heap.remove(&nodes[i]), &nodes[i]);
        EXPECT_EQ(nodes[i].flags & (dDPQueued | dDPPositionMask), 0);
    }
    EXPECT_EQ(heap.remove(&nodes[0]), nullptr); // no longer queued
    float last = -1;
    int taken = 0;
    while (dDPPixel* node = heap.remove(nullptr)) {
        EXPECT_GE(node->cost, last);
        last = node->cost;
        ++taken;
    }
    EXPECT_EQ(taken, 3000 - 429);
    heap.clear();
    EXPECT_EQ(heap.capacity(), 0);
}

TEST(DPHeap, RefusesEntriesBeyondTheLimit) {
#if QUOR_ADDRESS_SANITIZER
    // The heap grows by 1024 entries at a time; the sanitizer's realloc copies every block,
    // which makes millions of entries take minutes. The normal build runs it.
    GTEST_SKIP() << "too slow under AddressSanitizer";
#endif
    std::vector<dDPPixel> nodes(dDPQueueLimit + 1, dDPPixel{0, 1.0f});
    dDPHeap heap;
    // Millions of entries: counted in a plain loop, since an assertion per entry is what
    // would take the time.
    int refused = 0;
    for (int i = 0; i < dDPQueueLimit; ++i)
        refused += heap.push(&nodes[i]) != 0;
    ASSERT_EQ(refused, 0);
    EXPECT_EQ(heap.push(&nodes[dDPQueueLimit]), -1);
    EXPECT_EQ(heap.count(), dDPQueueLimit);
    EXPECT_EQ(nodes[dDPQueueLimit].flags, 0);
    EXPECT_EQ(heap.remove(&nodes[dDPQueueLimit - 1]), &nodes[dDPQueueLimit - 1]);
}
