/*
 * Keeps one constant row per image effect and answers lookups by effect id, by runtime class and
 * by position. Each row joins a class, its texts and its dialog numbers to a function that makes
 * the object, so a caller goes from id to row and calls the row's pointer with two palette
 * colours. Lookups by id index the array directly, and therefore depend on the row order that the
 * static assertions check during compilation. The rows and the name records are constants with
 * static storage, so pointers and spans given out stay valid for the whole run.
 */
#include "composer/effects/effect_table.h"

#include <QtGlobal>

#include <new>

#include "toolkit/effects/distortion_effects.h"
#include "toolkit/effects/filter_effects.h"
#include "toolkit/effects/photo_effects.h"
#include "toolkit/effects/tone_effects.h"

namespace {

/// The palette colours an effect takes when it is made.
enum class Colours { kNone, kForeground, kBackground, kBoth };

// Each pair of class and colour choice gets its own instantiation, and all of them share the one
// signature that the row's function pointer needs. Both colours are passed even to effects that
// ignore them, so callers need no knowledge of the class.
template <class T, Colours colours> kroEffect* create(uint32_t foreground, uint32_t background) {
    // The nothrow form turns a failed allocation into null instead of an exception, which is why
    // the result is tested before any colour is written.
    T* effect = new (std::nothrow) T;
    if (!effect) return nullptr;
    // A discarded `if constexpr` branch is not instantiated in a template. A class therefore needs
    // a `colour` member, or `colour1` and `colour2`, only when its row asks for them; a plain `if`
    // would fail to compile for the others.
    if constexpr (colours == Colours::kForeground) effect->colour = foreground;
    if constexpr (colours == Colours::kBackground) effect->colour = background;
    if constexpr (colours == Colours::kBoth) {
        effect->colour1 = foreground;
        effect->colour2 = background;
    }
    return effect;
}

/// The row of effect class `T`, which takes `colours` from the palette.
template <class T, Colours colours = Colours::kNone>
constexpr EffectInfo row(int32_t id, const char* name, EffectPage page, int32_t dialog,
                         std::span<const EffectParam> params = {}) {
    // Taking the address of `create` instantiates it here, so `T` must be complete,
    // default-constructible and convertible to `kroEffect*`. The span only refers to the parameter
    // array, which therefore needs static storage.
    return {id, &T::runtimeClass, name, page, dialog, params, &create<T, colours>};
}

// QT_TRANSLATE_NOOP only marks a text for extraction and yields the literal unchanged; the lookup
// at run time must use the same context. The ampersand marks the mnemonic, and within each array
// below the marked letters differ.
constexpr const char* kStrength = QT_TRANSLATE_NOOP("EffectParam", "&Strength:");
constexpr const char* kDirection = QT_TRANSLATE_NOOP("EffectParam", "&Direction:");
constexpr const char* kFrequency = QT_TRANSLATE_NOOP("EffectParam", "&Frequency:");
constexpr const char* kPhase = QT_TRANSLATE_NOOP("EffectParam", "Ph&ase:");
constexpr const char* kDegrees = QT_TRANSLATE_NOOP("EffectParam", "degrees");

// The numbers of each options dialog: label, low, high, start, ticks (and unit).
constexpr EffectParam kFlat[] = {{kStrength, 1, 100, 10, 10}};
constexpr EffectParam kBlur[] = {{kStrength, 1, 100, 10, 10}};
constexpr EffectParam kSharp[] = {{kStrength, 1, 100, 20, 10}};
// As a reading example, the first number runs from 1 to 100, starts at 15 and has a slider tick
// every 10. The threshold starts at its lower bound, 0, which the range check below permits.
constexpr EffectParam kUnsharpMask[] = {
    {kStrength, 1, 100, 15, 10},
    {QT_TRANSLATE_NOOP("EffectParam", "R&adius:"), 1, 10, 2, 1},
    {QT_TRANSLATE_NOOP("EffectParam", "&Threshold:"), 0, 100, 0, 10}};
// A tick interval of 0 gives a field without a slider, so both numbers here are typed in.
constexpr EffectParam kEmboss[] = {{kDirection, 0, 7, 1, 0}, {kStrength, 0, 100, 50, 0}};
/// The widths a border field takes; the picture's half bounds them further.
constexpr EffectParam kBorder[] = {{QT_TRANSLATE_NOOP("EffectParam", "&Width:"), 0, 99999, 30, 0},
                                   {QT_TRANSLATE_NOOP("EffectParam", "&Height:"), 0, 99999, 30, 0}};
constexpr EffectParam kVortex[] = {
    {QT_TRANSLATE_NOOP("EffectParam", "&Angle:"), 0, 720, 270, 90, kDegrees}};
// Only the phase names a unit; the shorter initialisers leave that member at its null default.
constexpr EffectParam kWave[] = {
    {kStrength, 1, 100, 50, 10}, {kFrequency, 1, 10, 3, 1}, {kPhase, 0, 360, 0, 60, kDegrees}};
constexpr EffectParam kBubble[] = {{kStrength, 1, 100, 50, 10}};
constexpr EffectParam kRaindrop[] = {
    {kStrength, 1, 100, 50, 10}, {kFrequency, 1, 10, 3, 1}, {kPhase, 0, 360, 0, 60, kDegrees}};
constexpr EffectParam kTile[] = {
    {QT_TRANSLATE_NOOP("EffectParam", "Tile &Width:"), 1, 100, 10, 10},
    {QT_TRANSLATE_NOOP("EffectParam", "Tile &Height:"), 1, 100, 10, 10},
    {QT_TRANSLATE_NOOP("EffectParam", "&Displacement:"), 1, 100, 3, 10}};
constexpr EffectParam kMosaic[] = {{QT_TRANSLATE_NOOP("EffectParam", "&Size:"), 2, 100, 10, 10}};
constexpr EffectParam kNoise[] = {{kStrength, 0, 100, 50, 10},
                                  {QT_TRANSLATE_NOOP("EffectParam", "Thr&eshold:"), 0, 100, 0, 10}};
constexpr EffectParam kOilPainting[] = {{kStrength, 1, 10, 5, 1}};
constexpr EffectParam kKaleidoscope[] = {
    {QT_TRANSLATE_NOOP("EffectParam", "R&eflections:"), 1, 30, 20, 0}};
constexpr EffectParam kScatter[] = {{kStrength, 1, 100, 3, 10}};
constexpr EffectParam kOutline[] = {{kDirection, 0, 7, 1, 0}};
/// Positions 0..100 stand for strengths 0.5..1.5.
constexpr EffectParam kPinch[] = {{kStrength, 0, 100, 70, 10}};
constexpr EffectParam kTurbulence[] = {{kStrength, 1, 100, 20, 10},
                                       {QT_TRANSLATE_NOOP("EffectParam", "&Density:"), 1, 5, 1, 1}};
constexpr EffectParam kMirage[] = {
    {kStrength, 1, 100, 20, 10}, {kFrequency, 0, 100, 3, 10}, {kPhase, 0, 360, 0, 30}};
constexpr EffectParam kMultiImage[] = {
    {QT_TRANSLATE_NOOP("EffectParam", "&Overlaps:"), 1, 20, 3, 0}, {kStrength, 0, 100, 50, 10}};
constexpr EffectParam kHalfNd[] = {
    {QT_TRANSLATE_NOOP("EffectParam", "&Left:"), 0, 100, 50, 0},
    {QT_TRANSLATE_NOOP("EffectParam", "&Right:"), 0, 100, 50, 0},
    {QT_TRANSLATE_NOOP("EffectParam", "&Transparency:"), 0, 255, 0, 20}};
constexpr EffectParam kCenterFocus[] = {{kStrength, 0, 10, 5, 1}};
constexpr EffectParam kRemoveStain[] = {
    {QT_TRANSLATE_NOOP("EffectParam", "C&olor Range:"), 0, 100, 32, 10}};
// The 0 for the ticks has to be written out although it means no slider, because the unit comes
// after it in the aggregate.
constexpr EffectParam kMotionBlur[] = {{kDirection, 0, 360, 0, 0, kDegrees},
                                       {kStrength, 0, 100, 10, 0}};
// Density carries its mnemonic on the e, so it does not collide with the D of Direction in the
// same dialog.
constexpr EffectParam kWind[] = {{kStrength, 0, 100, 50, 0},
                                 {kDirection, 0, 360, 0, 0, kDegrees},
                                 {QT_TRANSLATE_NOOP("EffectParam", "D&ensity:"), 0, 100, 50, 10}};
constexpr EffectParam kZoom[] = {{kStrength, 1, 10, 5, 1}};
constexpr EffectParam kBilevel[] = {
    {QT_TRANSLATE_NOOP("EffectParam", "&Threshold:"), 0, 255, 127, 20}};
constexpr EffectParam kPosterize[] = {
    {QT_TRANSLATE_NOOP("EffectParam", "&Number of Colors:"), 8, 255, 64, 20}};
/// The colour-temperature corrections: a strength toward regular light.
constexpr EffectParam kTemperature[] = {{kStrength, -100, 100, 50, 20}};

constexpr EffectPage kPageEffect = kEffectPageEffect;
constexpr EffectPage kPagePhoto = kEffectPagePhoto;
constexpr EffectPage kPageTone = kEffectPageColorTone;
constexpr EffectPage kPageTemperature = kEffectPageColorTemperature;

// Position matters: row i must hold id i + 1. Dialog ids have gaps (id 2 uses 301, id 3 uses 303),
// so they cannot be computed from the effect id. Rows with dialog 0 have no numbers, while Cross
// and Half Tone have a dialog but an empty parameter span. A new row also needs a higher
// `kLastEffectId` and larger name-table arrays.
constexpr EffectInfo kEffects[] = {
    row<kroEffectEqu>(1, "Flat", kPageEffect, 300, kFlat),
    row<kroEffectBlur>(2, "Blur", kPageEffect, 301, kBlur),
    row<kroEffectSharp>(3, "Sharp", kPageEffect, 303, kSharp),
    row<kroEffectUnsharpMask>(4, "Unsharp Mask", kPageEffect, 304, kUnsharpMask),
    row<kroEffectEmboss>(5, "Emboss", kPageEffect, 305, kEmboss),
    row<kroEffectFrame, Colours::kForeground>(6, "Border", kPageEffect, 306, kBorder),
    row<kroEffectVortex>(7, "Vortex", kPageEffect, 307, kVortex),
    row<kroEffectWave>(8, "Wave", kPageEffect, 308, kWave),
    row<kroEffectBubble>(9, "Bubble", kPageEffect, 309, kBubble),
    row<kroEffectDroplet>(10, "Raindrop", kPageEffect, 310, kRaindrop),
    row<kroEffectTile, Colours::kBackground>(11, "Tile", kPageEffect, 311, kTile),
    row<kroEffectMosaic>(12, "Mosaic", kPageEffect, 312, kMosaic),
    row<kroEffectNoise>(13, "Noise", kPageEffect, 314, kNoise),
    row<kroEffectOilPaint>(14, "Oil Painting", kPageEffect, 315, kOilPainting),
    row<kroEffectKscope>(15, "Kaleidoscope", kPageEffect, 317, kKaleidoscope),
    row<kroEffectDiffuse>(16, "Scatter", kPageEffect, 318, kScatter),
    row<kroEffectEdge>(17, "Outline", kPageEffect, 319, kOutline),
    row<kroEffectPinch>(18, "Pinch", kPageEffect, 320, kPinch),
    row<kroEffectTurbulence>(19, "Turbulence", kPageEffect, 321, kTurbulence),
    row<kroEffectPmirage>(20, "Mirage", kPageEffect, 322, kMirage),
    row<kroEffectCross, Colours::kForeground>(21, "Cross", kPagePhoto, 323),
    row<kroEffectMirage>(22, "Multi-Image", kPagePhoto, 324, kMultiImage),
    row<kroEffectHalfNd, Colours::kForeground>(23, "Half ND", kPagePhoto, 325, kHalfNd),
    row<kroEffectCenterFocus>(24, "Center Focus", kPagePhoto, 326, kCenterFocus),
    row<kroEffectRemoveStain>(25, "Remove Stain", kPagePhoto, 327, kRemoveStain),
    row<kroEffectMotionBlur>(26, "Motion Blur", kPagePhoto, 328, kMotionBlur),
    row<kroEffectWind>(27, "Wind", kPagePhoto, 329, kWind),
    row<kroEffectZoom>(28, "Zoom", kPagePhoto, 330, kZoom),
    row<kroEffectPola>(29, "Rectangular->Polar", kPagePhoto, 0),
    row<kroEffectVert>(30, "Polar->Rectangular", kPagePhoto, 0),
    row<kroEffectGrayscale>(31, "Gray Scale", kPageTone, 0),
    row<kroEffectBiLevel, Colours::kBoth>(32, "Bilevel", kPageTone, 331, kBilevel),
    row<kroEffectSepia>(33, "Sepia", kPageTone, 0),
    row<kroEffectNega>(34, "Negative", kPageTone, 0),
    row<kroEffectHalftone, Colours::kBoth>(35, "Half Tone", kPageTone, 332),
    row<kroEffectColorQuantize>(36, "Posterize", kPageTone, 333, kPosterize),
    row<kroEffectMorning>(37, "Dusk/Dawn", kPageTemperature, 334, kTemperature),
    row<kroEffectFine>(38, "Sun", kPageTemperature, 335, kTemperature),
    row<kroEffectCloud>(39, "Shade/Clouds", kPageTemperature, 336, kTemperature),
    row<kroEffectFluor>(40, "Fluorescent Light", kPageTemperature, 337, kTemperature),
    row<kroEffectIncand>(41, "Incandescent Light", kPageTemperature, 338, kTemperature),
};
// FindEffectInfo limits ids by `kLastEffectId`, not by the array's size, so a mismatch here would
// let it read past the end or miss rows.
static_assert(std::size(kEffects) == kLastEffectId);

// Row 20, for instance, must hold 20 + 1 = 21, the id of Cross. Swapped, repeated or skipped ids
// all return false and stop the build.
constexpr bool ids_in_order() {
    for (size_t i = 0; i < std::size(kEffects); ++i)
        if (kEffects[i].id != int32_t(i) + kFirstEffectId) return false;
    return true;
}
static_assert(ids_in_order(), "row i holds effect id i + 1");

// Passing also proves that low is not above high. Pinch passes with 0 <= 70 <= 100, and rows
// without parameters skip the inner loop.
constexpr bool params_in_range() {
    for (const EffectInfo& info : kEffects)
        for (const EffectParam& param : info.params)
            if (param.low > param.start || param.start > param.high) return false;
    return true;
}
static_assert(params_in_range(), "every number starts inside its range");

// Id 1 goes to index 0 with name id 9099 + 1 = 9100, and id 41 to index 40 with 9140, just below
// the first page name's 9141.
constexpr std::array<EffectNameRecord, 41> make_name_table() {
    std::array<EffectNameRecord, 41> table{};
    // Were `kLastEffectId` raised without enlarging the array, this would index past its end,
    // which constant evaluation rejects as a compile error.
    for (int32_t id = kFirstEffectId; id <= kLastEffectId; ++id)
        table[id - 1] = {kEffectNameStringBase + id, id};
    return table;
}

constexpr std::array<EffectNameRecord, 41> kNameTable = make_name_table();

} // namespace

// The range test comes before the subtraction, so 0, 42 and 43 give null. Id 23 reads index 22,
// the Half ND row.
const EffectInfo* FindEffectInfo(int32_t id) {
    if (id < kFirstEffectId || id > kLastEffectId) return nullptr;
    return &kEffects[id - kFirstEffectId];
}

// Classes are matched by the address of their runtime class object, so the match is exact: a
// derived class with its own runtime class does not find its base's row.
const EffectInfo* FindEffectInfoOf(const platform::CRuntimeClass* effect_class) {
    for (const EffectInfo& info : kEffects)
        if (info.effect_class == effect_class) return &info;
    return nullptr;
}

// The span views the table itself; nothing is copied.
std::span<const EffectInfo> EffectInfos() {
    return kEffects;
}

const std::array<EffectNameRecord, 41>& EffectNameTable() {
    return kNameTable;
}

// The index is one less than the effect id: index 20 is id 21, on the Photo page. Out-of-range
// positions are clamped to a page instead of failing, negative ones to the first and those from 41
// up to the last.
EffectPage EffectPageOfRecord(int index) {
    if (index < 0) return kEffectPageEffect;
    if (index >= int(std::size(kEffects))) return kEffectPageColorTemperature;
    return kEffects[index].page;
}

// The default branch serves the temperature page and also any value outside the enumeration, so
// the result is never null.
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
