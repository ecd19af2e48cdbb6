#pragma once
// The composer's 41 image effects by effect id (1..41): class, display name, palette page
// and options dialog, and the name and page table from which the Effect Palette builds its
// pages. Ids 42 (drop shadow) and 43 (button bevel) belong to their own dialogs and are not
// in the table.

#include <array>
#include <cstdint>

/// The pages of the Effect Palette.
enum EffectPage : int32_t {
    kEffectPageEffect = 0,
    kEffectPagePhoto = 1,
    kEffectPageColorTone = 2,
    kEffectPageColorTemperature = 3,
};
inline constexpr int kEffectPageCount = 4;

inline constexpr int32_t kFirstEffectId = 1;
inline constexpr int32_t kLastEffectId = 41;
inline constexpr int32_t kEffectIdCross = 21;
inline constexpr int32_t kEffectIdShadow = 42;
inline constexpr int32_t kEffectIdButton = 43;

/// The string ids of the first effect name (9099 + id) and of the first page name.
inline constexpr int32_t kEffectNameStringBase = 9099;
inline constexpr int32_t kEffectPageStringBase = 9141;

/// One row of the effect table.
struct EffectInfo {
    int32_t id;
    /// The effect object's class.
    const char* class_name;
    const char* name;
    EffectPage page;
    /// Template id of the options dialog; 0 for an effect without options.
    int32_t dialog;
};

/// The row of an effect id; null outside 1..41.
const EffectInfo* FindEffectInfo(int32_t id);

/// A record of the name and page table: the name's string id and the effect id.
struct EffectNameRecord {
    int32_t name_id;
    int32_t effect_id;
};

/// {9100, 1} .. {9140, 41} in effect-id order.
const std::array<EffectNameRecord, 41>& EffectNameTable();
/// The page of the record at `index` (0-based) of the name table: records 0..19 are the
/// effects, 20..29 photo, 30..35 colour tone, 36..40 colour temperature.
EffectPage EffectPageOfRecord(int index);
/// The text of a page ("Effect", "Photo", "Color Tone", "Color Temperature").
const char* EffectPageName(EffectPage page);
