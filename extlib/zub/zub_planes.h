#pragma once
// Float copies of an image for the effects that filter over neighbourhoods: four floats
// a pixel (A, R, G, B, whichever order the planes hold), optionally premultiplied by alpha
// so that transparent pixels lend no colour to their neighbours.

#include <cstdlib>
#include <memory>

#include "zub/zub_job.h"

namespace zub {

/// Uncleared floats (every user writes what it reads). A block of 32 MiB or more (a plane
/// of 2M pixels and up) starts on a 2 MiB boundary and is advised for huge pages: a plane
/// of a photo is hundreds of megabytes, and faulting it in 4 KiB pages cost more than
/// the blur that fills it. Throws std::bad_alloc when there is no memory.
class FloatPlane {
  public:
    FloatPlane() = default;
    explicit FloatPlane(std::size_t count);

    float* data() { return floats_.get(); }
    const float* data() const { return floats_.get(); }
    float& operator[](std::size_t i) { return floats_.get()[i]; }
    const float& operator[](std::size_t i) const { return floats_.get()[i]; }

  private:
    struct Free {
        void operator()(float* p) const { std::free(p); }
    };
    std::unique_ptr<float, Free> floats_;
};

/// Work memory that calls in a row take over from one another: a plane of at least count
/// floats, the one an earlier KeptPlane left when it is large enough, and left in turn for the
/// next when it ends (the larger one, up to a limit). Fresh memory is zeroed by the kernel
/// at its first touch, which for a streamed blur's rings cost more than a third of the blur
/// on one thread and more on many, whose faults on one huge page wait for each other.
/// Uncleared, as FloatPlane; calls on several threads at once each get a plane of their own.
class KeptPlane {
  public:
    explicit KeptPlane(std::size_t count);
    ~KeptPlane();
    KeptPlane(const KeptPlane&) = delete;
    KeptPlane& operator=(const KeptPlane&) = delete;

    float* data() { return plane_.data(); }

  private:
    FloatPlane plane_;
    std::size_t count_ = 0;
};

struct FloatImage {
    int width = 0;
    int height = 0;
    FloatPlane data; // width x height x 4

    float* at(int x, int y) { return &data[(std::size_t(y) * width + x) * 4]; }
    const float* at(int x, int y) const { return &data[(std::size_t(y) * width + x) * 4]; }
};

/// An uncleared float image of that size.
FloatImage make_float(int width, int height);

/// The job's first source as floats; premultiplied when asked.
FloatImage load_float(const Job& job, bool premultiply);

/// A run of the job's first source's pixels from byte offset at premultiplied into floats
/// at out, as load_float gives them.
void load_premultiplied(const Job& job, std::size_t at, int pixels, float* out);

/// Writes a float image to the job's destination, dividing by alpha when it was
/// premultiplied.
void store_float(const FloatImage& image, const Job& job, bool premultiplied);

/// One pixel of store_float.
void store_pixel(const float in[4], uint8_t* out, bool premultiplied);

/// A run of premultiplied float pixels divided by their alpha into the job's destination
/// from byte offset at, with store_pixel's arithmetic, so the bytes are the same.
void store_premultiplied(const float* in, int pixels, const Job& job, std::size_t at);

/// Bilinear sample of a float image at pixel coordinates (x, y), pixel centres at whole
/// numbers, edges clamped.
void sample_float(const FloatImage& image, double x, double y, double out[4]);

} // namespace zub
