/*
 * Creates effects by table id, handing each the current foreground and background colors from a
 * replaceable source.
 */
#include "composer/effects/effect_factory.h"

#include <utility>

#include "composer/effects/effect_table.h"

namespace {

constexpr uint32_t kDefaultForeground = 0x000000;
constexpr uint32_t kDefaultBackground = 0xFFFFFF;

PaletteColorSource& color_source() {
    static PaletteColorSource source;
    return source;
}

} // namespace

void SetPaletteColorSource(PaletteColorSource source) {
    color_source() = std::move(source);
}

void GetPaletteColors(uint32_t& foreground, uint32_t& background) {
    foreground = kDefaultForeground;
    background = kDefaultBackground;
    // The defaults are set first, so they hold without a source and for a color that the source
    // leaves alone.
    if (color_source()) color_source()(foreground, background);
}

// The caller owns the effect; an id without a table entry gives null.
kroEffect* CreateEffect(int32_t id) {
    const EffectInfo* info = FindEffectInfo(id);
    if (!info) return nullptr;
    uint32_t foreground = 0, background = 0;
    GetPaletteColors(foreground, background);
    return info->create(foreground, background);
}
