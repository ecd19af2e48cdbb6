#pragma once
// A top-level window's placement record: its show state, its minimized and maximized
// positions and its normal (restored) rectangle, all 32-bit as the record is stored.

#include <cstdint>

namespace platform {

struct WindowPlacement {
    uint32_t length = sizeof(WindowPlacement);
    uint32_t flags = 0;
    uint32_t show_command = 0;
    int32_t min_x = 0;
    int32_t min_y = 0;
    int32_t max_x = 0;
    int32_t max_y = 0;
    int32_t normal_left = 0;
    int32_t normal_top = 0;
    int32_t normal_right = 0;
    int32_t normal_bottom = 0;
    bool operator==(const WindowPlacement&) const = default;
};

} // namespace platform
