/*
 * Keeps search nodes in a binary min-heap of pointers whose moves write each node's index back
 * into its flags. remove uses that index to reach a node directly, fills the gap with the last
 * entry and sifts it into place; push appends and sifts up. clear leaves the flags of the nodes
 * untouched, so their owner must reset them.
 */
#include "edges/dp_queue.h"

#include <cstdlib>

#include "core/status/status.h"

namespace {

dDPPixel sentinel = {0, -1.0f};

constexpr int kGrowth = 1024;

} // namespace

int dDPHeap::find(const dDPPixel* entry) const {
    for (int n = 1; n <= count_; ++n)
        if (array_[n] == entry) return n;
    return 0;
}

void dDPHeap::clear() {
    std::free(array_);
    array_ = nullptr;
    count_ = capacity_ = 0;
}

int dDPHeap::sift_up(int n) {
    dDPPixel* moving = array_[n];
    while (array_[n / 2]->cost > moving->cost) {
        place(array_[n / 2], n);
        n /= 2;
    }
    place(moving, n);
    return n;
}

void dDPHeap::sift_down(int n) {
    dDPPixel* moving = array_[n];
    while (n <= count_ / 2) {
        int child = 2 * n;
        if (child < count_ && array_[child]->cost > array_[child + 1]->cost) ++child;
        if (!(moving->cost >= array_[child]->cost)) break;
        place(array_[child], n);
        n = child;
    }
    place(moving, n);
}

dDPPixel* dDPHeap::remove(dDPPixel* entry) {
    if (!count_) return nullptr;
    if (!entry) entry = array_[1];
    const int n = entry->flags & dDPPositionMask;
    if (!(entry->flags & dDPQueued) || n < 1 || n > count_ || array_[n] != entry) return nullptr;
    dDPPixel* last = array_[count_--];
    if (n <= count_) {
        place(last, n);
        // The last entry may come from another subtree and be cheaper than its new parent, so it
        // can need to rise as well as sink.
        sift_down(n > 1 ? sift_up(n) : n);
    }
    entry->flags &= ~(dDPQueued | dDPPositionMask);
    return entry;
}

int dDPHeap::push(dDPPixel* entry) {
    if (count_ >= dDPQueueLimit) return dErrFailure;
    if (count_ + 1 >= capacity_) {
        const int capacity = capacity_ + kGrowth;
        auto* grown =
            static_cast<dDPPixel**>(std::realloc(array_, sizeof(dDPPixel*) * size_t(capacity)));
        // A failed realloc leaves the old block allocated, so clear still has it to free.
        if (!grown) {
            clear();
            return dErrNoMemory;
        }
        array_ = grown, capacity_ = capacity;
        array_[0] = &sentinel;
    }
    place(entry, ++count_);
    entry->flags |= dDPQueued;
    sift_up(count_);
    return dOk;
}
