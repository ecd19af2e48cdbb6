#pragma once
// The nodes of the live-wire search map and the priority queue that orders them by cost.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

/// One pixel of the search map: 8 bytes, with the queue position packed into the flags so
/// that a queued node can be found and moved in O(log n).
struct dDPPixel {
    int32_t flags;
    float cost;
};

/// Bits of dDPPixel::flags.
constexpr int32_t dDPPositionMask = 0x00FFFFFF; ///< position in the queue, 0 = not queued
constexpr int dDPDirectionShift = 24;           ///< bits 24-27: direction code back, 15 none
constexpr int32_t dDPDirectionMask = 0x0F000000;
constexpr int32_t dDPQueued = 0x20000000;
constexpr int32_t dDPSeed = 0x40000000;
constexpr int32_t dDPDone = int32_t(0x80000000u); ///< the cost is final

/// The most entries a queue holds.
constexpr int dDPQueueLimit = 0x7FFFFF;

/// A priority queue of nodes keyed by cost.
class dDPQueue {
  public:
    virtual ~dDPQueue() = default;
    /// The cheapest entry, or null.
    virtual dDPPixel* top() const = 0;
    /// The 1-based position of entry, 0 when absent (linear search).
    virtual int find(const dDPPixel* entry) const = 0;
    /// Frees the storage; count and capacity become 0.
    virtual void clear() = 0;
    /// Takes out entry (the cheapest one when null), clears its queued bit and position and
    /// returns it; null when the queue is empty or entry is not in it.
    virtual dDPPixel* remove(dDPPixel* entry) = 0;
    /// Inserts entry and marks it queued: 0, -1 at the size limit (queue unchanged), -1000
    /// out of memory (the queue is emptied).
    virtual int push(dDPPixel* entry) = 0;
};

/// A binary min-heap in a growable array; position 0 holds a sentinel cheaper than any
/// node, so sifting up needs no bound test.
class dDPHeap : public dDPQueue {
  public:
    dDPHeap() = default;
    dDPHeap(const dDPHeap&) = delete;
    dDPHeap& operator=(const dDPHeap&) = delete;
    ~dDPHeap() override { clear(); }

    dDPPixel* top() const override { return count_ ? array_[1] : nullptr; }
    int find(const dDPPixel* entry) const override;
    void clear() override;
    dDPPixel* remove(dDPPixel* entry) override;
    int push(dDPPixel* entry) override;

    int count() const { return count_; }
    int capacity() const { return capacity_; }

  private:
    void place(dDPPixel* entry, int n) {
        array_[n] = entry;
        entry->flags = (entry->flags & ~dDPPositionMask) | n;
    }
    int sift_up(int n);
    void sift_down(int n);

    dDPPixel** array_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

QUOR_API_END
