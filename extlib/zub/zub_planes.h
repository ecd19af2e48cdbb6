#pragma once
// Float copies of an image for the effects that filter over neighbourhoods: four floats
// a pixel in the byte order of the planes, optionally premultiplied by alpha so that
// transparent pixels lend no colour to their neighbours.

#include <vector>

#include "zub/zub_job.h"

namespace zub {

struct FloatImage {
    int width = 0;
    int height = 0;
    std::vector<float> data; // width x height x 4

    float* at(int x, int y) { return &data[(std::size_t(y) * width + x) * 4]; }
    const float* at(int x, int y) const { return &data[(std::size_t(y) * width + x) * 4]; }
};

/// The job's first source as floats; premultiplied when asked.
FloatImage load_float(const Job& job, bool premultiply);

/// Writes a float image to the job's destination, dividing by alpha when it was
/// premultiplied.
void store_float(const FloatImage& image, const Job& job, bool premultiplied);

/// Bilinear sample of a float image at pixel coordinates (x, y), pixel centres at whole
/// numbers, edges clamped.
void sample_float(const FloatImage& image, double x, double y, double out[4]);

} // namespace zub
