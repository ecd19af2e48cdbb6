#pragma once
// The GIF cases that bench_gif and peer_gif time: a 20-frame 320 x 240 animation and one
// 640 x 480 frame, each frame with a graphic control block and 256 colours of a global
// table. The pictures are smooth gradients with a moving disc and a little noise, so that
// the LZW coder sees neither flat nor random input.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "quor105.h"

namespace gif_bench {

struct Case {
    int width;
    int height;
    int frames;
};

constexpr Case kAnimation = {320, 240, 20};
constexpr Case kStill = {640, 480, 1};

/// Index of the palette's entry i: a ramp through the colour cube.
inline void palette_entry(int i, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = uint8_t(i);
    g = uint8_t((i * 3) & 0xFF);
    b = uint8_t(255 - i);
}

/// The indices of frame f, rows of width bytes.
inline std::vector<uint8_t> frame_indices(const Case& c, int f) {
    std::vector<uint8_t> pixels(size_t(c.width) * size_t(c.height));
    uint32_t seed = 12345u + uint32_t(f);
    const int cx = c.width / 4 + f * c.width / (2 * (c.frames + 1));
    const int cy = c.height / 2;
    const int radius = c.height / 5;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            seed = seed * 214013u + 2531011u;
            const int noise = int((seed >> 16) & 3);
            const int dx = x - cx, dy = y - cy;
            int value = (x * 96 / c.width + y * 96 / c.height + noise) & 0xFF;
            if (dx * dx + dy * dy < radius * radius) value = 200 + ((x + y) / 8) % 40;
            pixels[size_t(y) * size_t(c.width) + size_t(x)] = uint8_t(value);
        }
    return pixels;
}

/// The case as a container: global 256-entry table, a looping block, and per frame a
/// graphic control (delay 10, disposal 1) and the indices with code size 8.
inline dGifImage* make_container(const Case& c) {
    auto* gif = new dGifImage;
    gif->logical_screen.logical_screen_width = c.width;
    gif->logical_screen.logical_screen_height = c.height;
    gif->logical_screen.color_resolution = 7;
    dColormap map(256);
    for (int i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        palette_entry(i, r, g, b);
        map.set_color(i, r, g, b, 255);
    }
    gif->set_colormap(map);
    for (int f = 0; f < c.frames; ++f) {
        auto* frame = new dGifImageData;
        frame->set_dimension(c.width, c.height, nullptr);
        const std::vector<uint8_t> pixels = frame_indices(c, f);
        for (int y = 0; y < c.height; ++y)
            std::copy_n(pixels.data() + size_t(y) * size_t(c.width), c.width,
                        frame->row<unsigned char>(y));
        frame->has_graphic_control = 1;
        frame->graphic_control.delay_time = 10;
        frame->graphic_control.disposal_method = 1;
        frame->lzw_minimum_code_size = 8;
        gif->add_page(frame);
    }
    return gif;
}

/// Room enough for any writer's output of the case.
inline size_t output_room(const Case& c) {
    return size_t(c.width) * size_t(c.height) * size_t(c.frames) * 2 + 4096;
}

/// The case written by our writer: the bytes both readers are timed on.
inline std::vector<unsigned char> encoded(const Case& c) {
    dGifImage* gif = make_container(c);
    std::vector<unsigned char> out(output_room(c));
    int n = gif->write(out.data(), int(out.size()));
    delete gif;
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

} // namespace gif_bench
