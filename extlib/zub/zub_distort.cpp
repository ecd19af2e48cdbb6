// The geometric effects: each maps a destination position to the source position it
// shows, through the frame of zub_warp.h.

#include <algorithm>
#include <cmath>

#include "zub/zub_command.h"
#include "zub/zub_effects.h"
#include "zub/zub_noise.h"
#include "zub/zub_warp.h"

namespace zub {
namespace {

constexpr double kMaxAngle = 1e6;
constexpr double kMaxRadius = 1e4;

double radians(double degrees) {
    return degrees * kPi / 180.0;
}

bool valid_angle(double degrees) {
    return in_range(std::fabs(degrees), 0.0, kMaxAngle);
}

/// (x, y) turned by angle radians, counter-clockwise as seen on screen (y runs down).
Mapped turned(const Frame& f, double x, double y, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {f.x + x * c + y * s, f.y - x * s + y * c};
}

/// A position moved along its direction from the centre to distance r.
Mapped at_distance(const Frame& f, double ox, double oy, double d, double r) {
    if (d <= 0) return {f.x, f.y};
    return {f.x + ox / d * r, f.y + oy / d * r};
}

/// Smooth noise in [-1, 1]: hashed lattice values blended with a smoothstep.
double value_noise(double x, double y, uint32_t seed) {
    x = std::clamp(x, -1e15, 1e15), y = std::clamp(y, -1e15, 1e15);
    const double fx = std::floor(x), fy = std::floor(y);
    const long long ix = (long long)fx, iy = (long long)fy;
    auto lattice = [&](long long i, long long j) {
        return signed_noise(uint32_t(i), uint32_t(j), 0, seed);
    };
    auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
    const double u = smooth(x - fx), v = smooth(y - fy);
    const double top = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * u;
    const double bottom = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * u;
    return top + (bottom - top) * v;
}

/// Octaves of value noise, each twice the frequency and half the weight of the last,
/// normalised back to [-1, 1].
double fractal_noise(double x, double y, int octaves, uint32_t seed) {
    double sum = 0, weight = 1, total = 0, scale = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * value_noise(x * scale, y * scale, seed + uint32_t(o) * 7919u);
        total += weight;
        weight *= 0.5, scale *= 2.0;
    }
    return sum / total;
}

} // namespace

// Centre x, centre y, radius, strength, aspect (height of the lens over its width),
// feather, edge, interp: a lens inside the radius that magnifies its middle by
// 1 / (1 - strength); a negative strength shrinks it.
int bubble(const Command& c, const Job& job) {
    const double strength = c.f[3], aspect = c.f[4], feather = c.f[5];
    if (!valid_centre(c.f[0], c.f[1]) || !in_range(c.f[2], 0.0, kMaxRadius) ||
        !in_range(strength, -10.0, 10.0) || !in_range(aspect, 1e-3, 1e3) ||
        !valid_tail(feather, c.i[0], c.i[1]))
        return ZUB_ERROR_COMMAND;
    const Frame f = make_frame(job, c.f[0], c.f[1]);
    const double radius = c.f[2] * f.unit;
    return remap(job, {c.i[0], c.i[1]}, [&](double px, double py) -> Mapped {
        const double ox = px - f.x, oy = (py - f.y) / aspect;
        const double t = radius > 0 ? std::hypot(ox, oy) / radius : 1.0;
        if (t >= 1.0) return {px, py};
        const double k = 1.0 - strength * (1.0 - t * t) * fade(t, feather);
        return {f.x + ox * k, f.y + oy * k * aspect};
    });
}

// Centre x, centre y, strength, frequency, phase (degrees), radius, drop size (part of
// the radius), damping, feather, edge, interp: a magnifying drop in the middle (as the
// bubble with this strength) and rings around it, frequency rings across the radius, whose
// height falls linearly to 1 - damping of its first at the radius.
int droplet(const Command& c, const Job& job) {
    const double strength = c.f[2], frequency = c.f[3], phase = radians(c.f[4]);
    const double drop = c.f[6], damping = c.f[7], feather = c.f[8];
    if (!valid_centre(c.f[0], c.f[1]) || !in_range(strength, -10.0, 10.0) ||
        !in_range(frequency, 0.0, 1e4) || !valid_angle(c.f[4]) ||
        !in_range(c.f[5], 0.0, kMaxRadius) || !in_range(drop, 0.0, 1.0) ||
        !in_range(damping, 0.0, 1.0) || !valid_tail(feather, c.i[0], c.i[1]))
        return ZUB_ERROR_COMMAND;
    const Frame f = make_frame(job, c.f[0], c.f[1]);
    const double radius = c.f[5] * f.unit;
    const double wavelength = frequency > 0 ? radius / frequency : 0.0;
    return remap(job, {c.i[0], c.i[1]}, [&](double px, double py) -> Mapped {
        const double ox = px - f.x, oy = py - f.y, d = std::hypot(ox, oy);
        const double t = radius > 0 ? d / radius : 1.0;
        if (t >= 1.0) return {px, py};
        const double reach = fade(t, feather);
        if (t < drop) {
            const double s = t / drop;
            const double k = 1.0 - strength * (1.0 - s * s) * reach;
            return {f.x + ox * k, f.y + oy * k};
        }
        if (wavelength <= 0) return {px, py};
        const double height = 1.0 - damping * (t - drop) / std::max(1.0 - drop, 1e-9);
        const double ring = std::sin(2.0 * kPi * (d - drop * radius) / wavelength - phase);
        const double shift = strength * wavelength / (2.0 * kPi) * height * ring * reach;
        return at_distance(f, ox, oy, d, d + shift);
    });
}

// Centre x, centre y, mirror angle, picture angle (degrees), radius, segments (1 to
// 1000), mode (0 every other segment mirrored, 1 segments repeated), feather, edge,
// interp: inside the radius the picture of one wedge of 360 / segments degrees fills
// every wedge; the picture under the mirrors turns by the picture angle. Beyond the
// feather the kaleidoscope fades into the unmoved image.
int kscope(const Command& c, const Job& job) {
    const double segments = c.f[5], feather = c.f[6];
    if (!valid_centre(c.f[0], c.f[1]) || !valid_angle(c.f[2]) || !valid_angle(c.f[3]) ||
        !in_range(c.f[4], 0.0, kMaxRadius) || !in_range(segments, 1.0, 1000.0) ||
        !in_range(c.i[0], 0, 1) || !valid_tail(feather, c.i[1], c.i[2]))
        return ZUB_ERROR_COMMAND;
    const Frame f = make_frame(job, c.f[0], c.f[1]);
    const double radius = c.f[4] * f.unit;
    const double mirror = radians(c.f[2]), picture = radians(c.f[3]);
    const double wedge = 2.0 * kPi / double(std::lround(segments));
    const bool mirrored = c.i[0] == 0;
    return remap(job, {c.i[1], c.i[2]}, [&](double px, double py) -> Mapped {
        const double ox = px - f.x, oy = py - f.y, d = std::hypot(ox, oy);
        const double t = radius > 0 ? d / radius : 1.0;
        if (t >= 1.0) return {px, py};
        const double theta = std::atan2(-oy, ox) - mirror;
        const double k = std::floor(theta / wedge);
        double phi = theta - k * wedge;
        if (mirrored && std::fmod(std::fabs(k), 2.0) == 1.0) phi = wedge - phi;
        const double source = phi + mirror + picture;
        Mapped m{f.x + d * std::cos(source), f.y - d * std::sin(source)};
        m.weight = fade(t, feather);
        return m;
    });
}

// Strength, frequency, phase (degrees), feather, edge, interp: rows shift sideways along
// a sine of frequency waves over the image height, as in heat shimmer; strength 1 gives
// the waves a slope of 1. The feather reaches from the image middle to its corners.
int mirage(const Command& c, const Job& job) {
    const double strength = c.f[0], frequency = c.f[1], phase = radians(c.f[2]);
    const double feather = c.f[3];
    if (!in_range(strength, -100.0, 100.0) || !in_range(frequency, 0.0, 1e4) ||
        !valid_angle(c.f[2]) || !valid_tail(feather, c.i[0], c.i[1]))
        return ZUB_ERROR_COMMAND;
    const Frame f = make_frame(job, 0.0, 0.0);
    const double wavelength = frequency > 0 ? job.height / frequency : 0.0;
    return remap(job, {c.i[0], c.i[1]}, [&](double px, double py) -> Mapped {
        if (wavelength <= 0) return {px, py};
        const double reach = fade(std::hypot(px - f.x, py - f.y) / f.corner, feather);
        const double wave = std::sin(2.0 * kPi * py / wavelength + phase);
        return {px + strength * wavelength / (2.0 * kPi) * wave * reach, py};
    });
}

// Centre x, centre y, amount, twist (degrees), feather, edge, interp: pulls the image
// towards the centre (a negative amount pushes it out) by reading distance t (of the
// farthest corner) from t ^ exp(-amount / 2), and turns it by twist x (1 - t)^2.
int pinch(const Command& c, const Job& job) {
    const double amount = c.f[2], twist = radians(c.f[3]), feather = c.f[4];
    if (!valid_centre(c.f[0], c.f[1]) || !in_range(amount, -10.0, 10.0) || !valid_angle(c.f[3]) ||
        !valid_tail(feather, c.i[0], c.i[1]))
        return ZUB_ERROR_COMMAND;
    const Frame f = make_frame(job, c.f[0], c.f[1]);
    const double power = std::exp(-0.5 * amount);
    return remap(job, {c.i[0], c.i[1]}, [&](double px, double py) -> Mapped {
        const double ox = px - f.x, oy = py - f.y, d = std::hypot(ox, oy);
        const double t = d / f.corner;
        if (t >= 1.0 || d <= 0) return {px, py};
        const double reach = fade(t, feather);
        const double ts = t + (std::pow(t, power) - t) * reach;
        const double scale = ts / t;
        return turned(f, ox * scale, oy * scale, twist * (1 - t) * (1 - t) * reach);
    });
}

// Amplitude x, amplitude y, wavelength x, wavelength y (all in image widths), phase
// (degrees), feather, edge, interp: columns move up and down along a sine of x and rows
// sideways along a sine of y. The feather reaches from the image middle to its corners.
int ripple(const Command& c, const Job& job) {
    const double ax = c.f[0] * job.width, ay = c.f[1] * job.width;
    const double lx = c.f[2] * job.width, ly = c.f[3] * job.width;
    const double phase = radians(c.f[4]), feather = c.f[5];
    if (!in_range(c.f[0], -10.0, 10.0) || !in_range(c.f[1], -10.0, 10.0) ||
        !in_range(c.f[2], 1e-4, 100.0) || !in_range(c.f[3], 1e-4, 100.0) || !valid_angle(c.f[4]) ||
        !valid_tail(feather, c.i[0], c.i[1]))
        return ZUB_ERROR_COMMAND;
    const Frame f = make_frame(job, 0.0, 0.0);
    return remap(job, {c.i[0], c.i[1]}, [&](double px, double py) -> Mapped {
        const double reach = fade(std::hypot(px - f.x, py - f.y) / f.corner, feather);
        return {px + ax * std::sin(2.0 * kPi * py / ly + phase) * reach,
                py + ay * std::sin(2.0 * kPi * px / lx + phase) * reach};
    });
}

// Centre x, centre y, shear x, shear y, rotation (degrees), scale x, scale y, edge,
// interp: the affine map about the centre that scales, then shears (x gains shear x
// times y, y gains shear y times x), then turns the image.
int shear(const Command& c, const Job& job) {
    const double shx = c.f[2], shy = c.f[3], angle = radians(c.f[4]);
    const double sx = c.f[5], sy = c.f[6];
    if (!valid_centre(c.f[0], c.f[1]) || !in_range(shx, -100.0, 100.0) ||
        !in_range(shy, -100.0, 100.0) || !valid_angle(c.f[4]) ||
        !in_range(std::fabs(sx), 1e-3, 1e3) || !in_range(std::fabs(sy), 1e-3, 1e3) ||
        !valid_tail(0.0, c.i[0], c.i[1]))
        return ZUB_ERROR_COMMAND;
    // Forward map M = turn x shear x scale, in screen coordinates.
    const double cs = std::cos(angle), sn = std::sin(angle);
    const double s00 = sx, s01 = shx * sy, s10 = shy * sx, s11 = sy;
    const double m00 = cs * s00 + sn * s10, m01 = cs * s01 + sn * s11;
    const double m10 = -sn * s00 + cs * s10, m11 = -sn * s01 + cs * s11;
    const double det = m00 * m11 - m01 * m10;
    if (std::fabs(det) < 1e-9) return ZUB_ERROR_COMMAND;
    const Frame f = make_frame(job, c.f[0], c.f[1]);
    return remap(job, {c.i[0], c.i[1]}, [&](double px, double py) -> Mapped {
        const double ox = px - f.x, oy = py - f.y;
        return {f.x + (m11 * ox - m01 * oy) / det, f.y + (-m10 * ox + m00 * oy) / det};
    });
}

// Centre x, centre y, tilt about the horizontal axis, tilt about the vertical axis (both
// degrees, below 89), rotation (degrees), viewing distance (radius units), zoom, edge,
// interp: the image plane turned in space about the centre and seen in perspective from
// the given distance, then turned in the picture and zoomed. Positions whose view ray
// misses the plane are transparent.
int tilt(const Command& c, const Job& job) {
    const double ax = radians(c.f[2]), ay = radians(c.f[3]), turn = radians(c.f[4]);
    const double distance = c.f[5], zoom = c.f[6];
    if (!valid_centre(c.f[0], c.f[1]) || !in_range(std::fabs(c.f[2]), 0.0, 89.0) ||
        !in_range(std::fabs(c.f[3]), 0.0, 89.0) || !valid_angle(c.f[4]) ||
        !in_range(distance, 0.1, 1e4) || !in_range(zoom, 1e-3, 1e3) ||
        !valid_tail(0.0, c.i[0], c.i[1]))
        return ZUB_ERROR_COMMAND;
    const Frame f = make_frame(job, c.f[0], c.f[1]);
    // Plane axes after turning about x, then about y; the eye sits at (0, 0, -distance).
    const double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay);
    const double e1[3] = {cy, 0.0, -sy};
    const double e2[3] = {sy * sx, cx, cy * sx};
    const double n[3] = {sy * cx, -sx, cy * cx};
    const double cr = std::cos(turn), sr = std::sin(turn);
    return remap(job, {c.i[0], c.i[1]}, [&](double px, double py) -> Mapped {
        const double qx = (px - f.x) / f.unit, qy = (f.y - py) / f.unit;
        const double u = (qx * cr + qy * sr) / zoom, v = (-qx * sr + qy * cr) / zoom;
        const double ray[3] = {u, v, distance};
        const double along = n[0] * ray[0] + n[1] * ray[1] + n[2] * ray[2];
        const double t = n[2] * distance / along;
        Mapped m;
        if (!(std::fabs(along) > 1e-12) || !(t > 0)) {
            m.has_source = false;
            return m;
        }
        const double p[3] = {t * ray[0], t * ray[1], -distance + t * ray[2]};
        const double a = p[0] * e1[0] + p[1] * e1[1] + p[2] * e1[2];
        const double b = p[0] * e2[0] + p[1] * e2[1] + p[2] * e2[2];
        m.x = f.x + a * f.unit, m.y = f.y - b * f.unit;
        return m;
    });
}

// Strength, density, octaves (1 to 16), scale (percent of the image width), feather,
// edge, interp: displaces every position by smooth fractal noise whose largest swirls
// are scale / density wide, by up to strength times half that width. The feather
// reaches from the image middle to its corners.
int turbulence(const Command& c, const Job& job) {
    const double strength = c.f[0], density = c.f[1], feather = c.f[4];
    if (!in_range(strength, 0.0, 100.0) || !in_range(density, 0.0, 1000.0) ||
        !in_range(c.f[2], 1.0, 16.0) || !in_range(c.f[3], 1e-3, 1e4) ||
        !valid_tail(feather, c.i[0], c.i[1]))
        return ZUB_ERROR_COMMAND;
    const int octaves = int(std::lround(c.f[2]));
    const double swirl = density > 0 ? std::max(c.f[3] / 100.0 * job.width / density, 0.5) : 0;
    const double reach_px = strength * swirl * 0.5;
    const Frame f = make_frame(job, 0.0, 0.0);
    return remap(job, {c.i[0], c.i[1]}, [&](double px, double py) -> Mapped {
        if (swirl <= 0) return {px, py};
        const double reach = fade(std::hypot(px - f.x, py - f.y) / f.corner, feather);
        const double nx = fractal_noise(px / swirl, py / swirl, octaves, 0x54757231u);
        const double ny = fractal_noise(px / swirl, py / swirl, octaves, 0x54757232u);
        return {px + reach_px * nx * reach, py + reach_px * ny * reach};
    });
}

// Centre x, centre y, angle (degrees), radius, feather, edge, interp: turns the image
// inside the radius about the centre by angle x (1 - t)^2 at distance t of the radius.
int vortex(const Command& c, const Job& job) {
    const double angle = radians(c.f[2]), feather = c.f[4];
    if (!valid_centre(c.f[0], c.f[1]) || !valid_angle(c.f[2]) ||
        !in_range(c.f[3], 0.0, kMaxRadius) || !valid_tail(feather, c.i[0], c.i[1]))
        return ZUB_ERROR_COMMAND;
    const Frame f = make_frame(job, c.f[0], c.f[1]);
    const double radius = c.f[3] * f.unit;
    return remap(job, {c.i[0], c.i[1]}, [&](double px, double py) -> Mapped {
        const double ox = px - f.x, oy = py - f.y;
        const double t = radius > 0 ? std::hypot(ox, oy) / radius : 1.0;
        if (t >= 1.0) return {px, py};
        return turned(f, ox, oy, angle * (1 - t) * (1 - t) * fade(t, feather));
    });
}

// Centre x, centre y, strength, frequency, phase (degrees), feather, edge, interp: rings
// around the centre, frequency of them out to the farthest corner, move positions in and
// out along a sine; strength 1 gives the rings a slope of 1.
int waves(const Command& c, const Job& job) {
    const double strength = c.f[2], frequency = c.f[3], phase = radians(c.f[4]);
    const double feather = c.f[5];
    if (!valid_centre(c.f[0], c.f[1]) || !in_range(strength, -100.0, 100.0) ||
        !in_range(frequency, 0.0, 1e4) || !valid_angle(c.f[4]) ||
        !valid_tail(feather, c.i[0], c.i[1]))
        return ZUB_ERROR_COMMAND;
    const Frame f = make_frame(job, c.f[0], c.f[1]);
    const double wavelength = frequency > 0 ? f.corner / frequency : 0.0;
    return remap(job, {c.i[0], c.i[1]}, [&](double px, double py) -> Mapped {
        const double ox = px - f.x, oy = py - f.y, d = std::hypot(ox, oy);
        if (wavelength <= 0 || d <= 0) return {px, py};
        const double wave = std::sin(2.0 * kPi * d / wavelength - phase);
        const double shift =
            strength * wavelength / (2.0 * kPi) * wave * fade(d / f.corner, feather);
        return at_distance(f, ox, oy, d, d + shift);
    });
}

} // namespace zub
