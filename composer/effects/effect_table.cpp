#include "composer/effects/effect_table.h"

namespace {

constexpr EffectInfo kEffects[] = {
    {1, "kroEffectEqu", "Flat", kEffectPageEffect, 300},
    {2, "kroEffectBlur", "Blur", kEffectPageEffect, 301},
    {3, "kroEffectSharp", "Sharp", kEffectPageEffect, 303},
    {4, "kroEffectUnsharpMask", "Unsharp Mask", kEffectPageEffect, 304},
    {5, "kroEffectEmboss", "Emboss", kEffectPageEffect, 305},
    {6, "kroEffectFrame", "Border", kEffectPageEffect, 306},
    {7, "kroEffectVortex", "Vortex", kEffectPageEffect, 307},
    {8, "kroEffectWave", "Wave", kEffectPageEffect, 308},
    {9, "kroEffectBubble", "Bubble", kEffectPageEffect, 309},
    {10, "kroEffectDroplet", "Raindrop", kEffectPageEffect, 310},
    {11, "kroEffectTile", "Tile", kEffectPageEffect, 311},
    {12, "kroEffectMosaic", "Mosaic", kEffectPageEffect, 312},
    {13, "kroEffectNoise", "Noise", kEffectPageEffect, 314},
    {14, "kroEffectOilPaint", "Oil Painting", kEffectPageEffect, 315},
    {15, "kroEffectKscope", "Kaleidoscope", kEffectPageEffect, 317},
    {16, "kroEffectDiffuse", "Scatter", kEffectPageEffect, 318},
    {17, "kroEffectEdge", "Outline", kEffectPageEffect, 319},
    {18, "kroEffectPinch", "Pinch", kEffectPageEffect, 320},
    {19, "kroEffectTurbulence", "Turbulence", kEffectPageEffect, 321},
    {20, "kroEffectPmirage", "Mirage", kEffectPageEffect, 322},
    {21, "kroEffectCross", "Cross", kEffectPagePhoto, 323},
    {22, "kroEffectMirage", "Multi-Image", kEffectPagePhoto, 324},
    {23, "kroEffectHalfNd", "Half ND", kEffectPagePhoto, 325},
    {24, "kroEffectCenterFocus", "Center Focus", kEffectPagePhoto, 326},
    {25, "kroEffectRemoveStain", "Remove Stain", kEffectPagePhoto, 327},
    {26, "kroEffectMotionBlur", "Motion Blur", kEffectPagePhoto, 328},
    {27, "kroEffectWind", "Wind", kEffectPagePhoto, 329},
    {28, "kroEffectZoom", "Zoom", kEffectPagePhoto, 330},
    {29, "kroEffectPola", "Rectangular->Polar", kEffectPagePhoto, 0},
    {30, "kroEffectVert", "Polar->Rectangular", kEffectPagePhoto, 0},
    {31, "kroEffectGrayscale", "Gray Scale", kEffectPageColorTone, 0},
    {32, "kroEffectBiLevel", "Bilevel", kEffectPageColorTone, 331},
    {33, "kroEffectSepia", "Sepia", kEffectPageColorTone, 0},
    {34, "kroEffectNega", "Negative", kEffectPageColorTone, 0},
    {35, "kroEffectHalftone", "Half Tone", kEffectPageColorTone, 332},
    {36, "kroEffectColorQuantize", "Posterize", kEffectPageColorTone, 333},
    {37, "kroEffectMorning", "Dusk/Dawn", kEffectPageColorTemperature, 334},
    {38, "kroEffectFine", "Sun", kEffectPageColorTemperature, 335},
    {39, "kroEffectCloud", "Shade/Clouds", kEffectPageColorTemperature, 336},
    {40, "kroEffectFluor", "Fluorescent Light", kEffectPageColorTemperature, 337},
    {41, "kroEffectIncand", "Incandescent Light", kEffectPageColorTemperature, 338},
};
static_assert(std::size(kEffects) == kLastEffectId);

constexpr std::array<EffectNameRecord, 41> make_name_table() {
    std::array<EffectNameRecord, 41> table{};
    for (int32_t id = kFirstEffectId; id <= kLastEffectId; ++id)
        table[id - 1] = {kEffectNameStringBase + id, id};
    return table;
}

constexpr std::array<EffectNameRecord, 41> kNameTable = make_name_table();

} // namespace

const EffectInfo* FindEffectInfo(int32_t id) {
    if (id < kFirstEffectId || id > kLastEffectId) return nullptr;
    return &kEffects[id - 1];
}

const std::array<EffectNameRecord, 41>& EffectNameTable() {
    return kNameTable;
}

EffectPage EffectPageOfRecord(int index) {
    if (index < 20) return kEffectPageEffect;
    if (index < 30) return kEffectPagePhoto;
    if (index < 36) return kEffectPageColorTone;
    return kEffectPageColorTemperature;
}

const char* EffectPageName(EffectPage page) {
    switch (page) {
    case kEffectPageEffect:
        return "Effect";
    case kEffectPagePhoto:
        return "Photo";
    case kEffectPageColorTone:
        return "Color Tone";
    default:
        return "Color Temperature";
    }
}
