#pragma once
// Scratch memory of one call that is freed on every way out of it.

#include <cstddef>

/// Owns one block from the library's heap (malloc); frees it when destroyed.
class dHeapBlock {
  public:
    dHeapBlock() = default;
    /// Takes over a block from malloc (or null).
    explicit dHeapBlock(void* block) : block_(block) {}
    dHeapBlock(const dHeapBlock&) = delete;
    dHeapBlock& operator=(const dHeapBlock&) = delete;
    ~dHeapBlock();

    /// Replaces the block by a new one of the given size, placed as pixel memory is (the
    /// largest planes and tables go on huge pages); false when memory runs out (the holder
    /// is then empty).
    bool allocate(size_t bytes);
    /// Frees the block now.
    void release();

    void* get() const { return block_; }
    template <class T> T* as() const { return static_cast<T*>(block_); }
    explicit operator bool() const { return block_ != nullptr; }

  private:
    void* block_ = nullptr;
};
