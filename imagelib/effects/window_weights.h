#pragma once
// The square window of the sharpening filters: one weight at the centre and another at
// every other place, red, green and blue summed in single precision from a start value in
// the window's row-major order (top left first), the finish value added last, clamped to
// 0..255 and truncated. Neighbours beyond the edges repeat the edge.

#include <cstdint>
#include <vector>

#include "core/model/heap_block.h"
#include "core/model/image.h"

struct dWindowKernel {
    int n = 3; ///< odd side
    float centre = 1, other = 0, start = 0, finish = 0;
};

/// Weighs rows of one source. Keeps, for the rows that the last weighed row's window
/// covered, the products of other with every byte, so that the next row below reuses them:
/// the sums add those products in the same order, so the bytes do not depend on it.
class dWindowRows {
  public:
    /// Starts on src with kernel; the work memory is taken on the first row.
    void start(const dDirectImage* src, const dWindowKernel& kernel);
    bool started() const { return src_ != nullptr; }
    /// out[x] = 0x00RRGGBB of every pixel of row y.
    void weigh(int y, uint32_t* out);

  private:
    const float* products(int c);
    void weigh_vectors(int y, uint32_t* out);

    const dDirectImage* src_ = nullptr;
    dWindowKernel k_;
    bool vectors_ = false;
    size_t stride_ = 0; ///< floats of one row of products
    std::vector<int> tags_;
    dHeapBlock ring_, wide_;
    std::vector<const float*> rows_;
};
