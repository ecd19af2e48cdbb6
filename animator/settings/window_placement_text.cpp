#include "animator/settings/window_placement_text.h"

#include <charconv>
#include <cstdio>

#include "animator/res/anm_strings.h"
#include "platform/drawing/screen_size.h"

namespace {

/// Room for "Window\" and two ten-digit numbers, and for ten eight-digit fields.
constexpr size_t kTextChars = 128;
constexpr int kPlacementFields = 10;

} // namespace

std::string GetWindowSectionName() {
    const platform::ScreenSize screen = platform::PrimaryScreenSize();
    const std::string format = LoadAnmString(IDS_ANM_SECTION_WINDOW);
    char text[kTextChars];
    std::snprintf(text, sizeof text, format.c_str(), screen.width, screen.height);
    return text;
}

std::string PlacementToText(const platform::WindowPlacement& p) {
    char text[kTextChars];
    std::snprintf(text, sizeof text, "%x:%x:%x:%x:%x:%x:%x:%x:%x:%x", p.flags, p.show_command,
                  uint32_t(p.min_x), uint32_t(p.min_y), uint32_t(p.max_x), uint32_t(p.max_y),
                  uint32_t(p.normal_left), uint32_t(p.normal_top), uint32_t(p.normal_right),
                  uint32_t(p.normal_bottom));
    return text;
}

bool TextToPlacement(const std::string& text, platform::WindowPlacement& placement) {
    // Fields are parsed one by one up to the first that is not a 32-bit hexadecimal number
    // followed by ':' (or the end after the last), so an overlong value is refused instead
    // of being wrapped.
    uint32_t fields[kPlacementFields] = {};
    int read = 0;
    const char* pos = text.data();
    const char* end = text.data() + text.size();
    while (read < kPlacementFields) {
        const auto [next, error] = std::from_chars(pos, end, fields[read], 16);
        if (error != std::errc()) break;
        ++read;
        if (read < kPlacementFields && (next == end || *next != ':')) break;
        pos = next + 1;
    }
    placement = platform::WindowPlacement{};
    placement.flags = fields[0];
    placement.show_command = fields[1];
    placement.min_x = int32_t(fields[2]);
    placement.min_y = int32_t(fields[3]);
    placement.max_x = int32_t(fields[4]);
    placement.max_y = int32_t(fields[5]);
    placement.normal_left = int32_t(fields[6]);
    placement.normal_top = int32_t(fields[7]);
    placement.normal_right = int32_t(fields[8]);
    placement.normal_bottom = int32_t(fields[9]);
    return read == kPlacementFields;
}
