#pragma once
// A toolbar resource: the size of the button images and the command of every entry, 0 for
// a separator. Stored as little-endian 16-bit words: version, image width, image height,
// entry count, then the entries. The programs keep theirs in Qt resources as
// ":/toolbars/<id>.bin", and each command's picture as ":/icons/<command>.svg".

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct ToolBarResource {
    int version = 1;
    int image_width = 16;
    int image_height = 16;
    std::vector<uint32_t> commands;
};

/// Reads a resource; nothing when the bytes are too short for their count or the image
/// size is not 1..256 a side.
std::optional<ToolBarResource> ParseToolBarResource(std::span<const uint8_t> bytes);
/// Reads ":/toolbars/<id>.bin"; nothing when it is missing or unreadable.
std::optional<ToolBarResource> LoadToolBarResource(uint16_t id);
