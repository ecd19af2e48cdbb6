#pragma once
// The frame of the geometric effects: where the effect is centred, how far it reaches,
// how a source position is read, and the loop that fills the destination from a mapping
// of destination positions to source positions.

#include "zub/zub_job.h"

namespace zub {

constexpr double kPi = 3.14159265358979323846;

/// Edge and interpolation modes (see zub_effects.h).
struct SampleMode {
    int edge = 0;
    int interp = 0;
};

/// True when the common feather, edge and interpolation numbers are in range.
bool valid_tail(double feather, int edge, int interp);
bool valid_centre(double cx, double cy);

/// A centre given from -1 to 1 across the image, in pixels (pixel centres at .5), with the
/// length of one unit of radius (half the image width) and the distance to the farthest
/// image corner.
struct Frame {
    double x = 0, y = 0;
    double unit = 1;
    double corner = 1;
};
Frame make_frame(const Job& job, double cx, double cy);

/// 1 up to feather, then smoothly down to 0 at t = 1; 0 beyond.
double fade(double t, double feather);

/// What a mapping answers for one destination position: the source position, and how
/// much of the effect shows (below 1 the result is mixed with the unmoved pixel). A
/// position with no source gives transparent black.
struct Mapped {
    double x = 0, y = 0;
    double weight = 1;
    bool has_source = true;
};

/// Reads the source at a position in pixel coordinates (pixel centres at .5).
void sample(const Job& job, SampleMode mode, double x, double y, double out[4]);

/// Fills every destination pixel from map(x, y) of its centre.
template <class MapFn> int remap(const Job& job, SampleMode mode, MapFn&& map) {
    return each_row(job, [&](int y) {
        for (int x = 0; x < job.width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const Mapped m = map(px, py);
            double value[4] = {};
            if (m.has_source) sample(job, mode, m.x, m.y, value);
            if (m.weight < 1.0) {
                double still[4];
                sample(job, mode, px, py, still);
                for (int ch = 0; ch < 4; ++ch)
                    value[ch] = still[ch] + (value[ch] - still[ch]) * m.weight;
            }
            uint8_t out[4];
            for (int ch = 0; ch < 4; ++ch)
                out[ch] = to_byte(value[ch]);
            job.put_argb(job.offset(x, y), out);
        }
    });
}

} // namespace zub
