/*
 * Holds the values a GIF keeps once per file and converts them to and from the library's screen
 * descriptor and loop block. Setters check ranges, and the limit for the background index depends
 * on the palette flag and colormap already stored, so these have to be set first. Loop counts are
 * kept as plays, while the file stores repeats, one fewer.
 */
#include "animator/document/attribute_frame.h"

#include <cstring>

#include "formats/gif/gif_image.h"

AttributeFrame::AttributeFrame() {
    m_colormap.set_size(1);
    // A colormap with the system colours keeps its first entry.
    if (!m_colormap.wsc() && m_colormap.size() == 1) {
        m_colormap[0] = dColorPacket{0, 0, 0, 255, 0};
    }
}

bool AttributeFrame::SetWidth(int width) {
    if (width < 0 || width > 0xFFFF) return false;
    m_width = uint16_t(width);
    return true;
}

bool AttributeFrame::SetHeight(int height) {
    if (height < 0 || height > 0xFFFF) return false;
    m_height = uint16_t(height);
    return true;
}

bool AttributeFrame::SetBackgroundIndex(int index) {
    // With a global palette of 4 entries 3 is the highest index taken; without one it is 255.
    const int limit = m_globalPalette ? m_colormap.size() : 256;
    if (index < 0 || index >= limit) return false;
    m_backgroundIndex = uint8_t(index);
    return true;
}

bool AttributeFrame::SetColormap(const dColormap& colormap) {
    m_colormap = colormap;
    return m_colormap.size() > 0;
}

bool AttributeFrame::SetLoopCount(int count) {
    if (count < 1 || count > kMaxLoopCount) return false;
    m_loopCount = count;
    return true;
}

void AttributeFrame::CopyAttributes(const AttributeFrame& other) {
    SetColormap(other.m_colormap);
    SetWidth(other.m_width);
    SetHeight(other.m_height);
    // The flag goes before the background index: a source without a global palette may hold index
    // 200, which a flag still on would refuse against a 16-entry colormap.
    SetGlobalPalette(other.m_globalPalette != 0);
    SetBackgroundIndex(other.m_backgroundIndex);
    SetInfinite(other.m_infinite != 0);
    SetLoopCount(other.m_loopCount);
    SetAutoSize(other.m_autoSize != 0);
}

void AttributeFrame::ReadScreenDescriptor(const dGifLogicalScreenDescriptor& screen) {
    m_width = uint16_t(screen.logical_screen_width);
    m_height = uint16_t(screen.logical_screen_height);
    m_globalPalette = screen.global_color_table_flag ? 1 : 0;
    m_backgroundIndex = m_globalPalette ? screen.background_color_index : 0;
}

void AttributeFrame::WriteScreenDescriptor(dGifLogicalScreenDescriptor& screen) const {
    screen.logical_screen_width = m_width;
    screen.logical_screen_height = m_height;
    screen.global_color_table_flag = uint8_t(m_globalPalette);
    screen.color_resolution = 7;
    screen.sort_flag = 0;
    // GIF colour tables hold a power of two of entries, so the size comes from the table's bits,
    // not from the colormap's count.
    screen.global_color_table_size =
        m_globalPalette ? 1 << dGifColorTableBits(m_colormap.size()) : 0;
    screen.background_color_index = m_globalPalette ? m_backgroundIndex : 0;
    screen.pixel_aspect_ratio = 0;
}

void AttributeFrame::ReadLoopValue(int n) {
    SetInfinite(n == 0);
    // Set first, so a count of 1 remains when the block is absent or asks for endless looping. A
    // value of 3 gives 4 plays, and 65535 gives 65536, the maximum.
    m_loopCount = 1;
    if (n > 0) SetLoopCount(n + 1);
}

dGifApplicationExtension* AttributeFrame::MakeLoopExtension() const {
    if (!m_infinite && m_loopCount <= 1) return nullptr;
    auto* extension = new dGifApplicationExtension;
    // The copied lengths, 9 and 4, include the terminating NUL of each string.
    std::memcpy(extension->application_identifier, "NETSCAPE", 9);
    std::memcpy(extension->authentication_code, "2.0", 4);
    // The reverse of ReadLoopValue: 4 plays are written as 3, and 0 is kept for endless looping.
    extension->loop_count = m_infinite ? 0 : m_loopCount - 1;
    return extension;
}
