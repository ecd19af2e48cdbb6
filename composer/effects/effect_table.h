#pragma once
// The composer's 41 image effects by effect id (1..41), one constant row each: class,
// display name, palette page, options dialog (its template id, which is also its help
// context), the numbers its options dialog edits and how to make the effect object. The
// factory, the Effect Palette, the options dialogs and the help check all read these rows.
// Ids 42 (drop shadow) and 43 (button bevel) belong to their own dialogs and are not in the
// table.

#include <array>
#include <cstdint>
#include <span>

class kroEffect;
namespace platform {
struct CRuntimeClass;
}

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

/// One number of an effect's options dialog: a field of `low`..`high`, with a slider when
/// `ticks` is above 0. Positions are what the field shows; the dialog maps a position to
/// its parameter (mostly the position itself). `start` is the position of the effect's
/// default parameter.
struct EffectParam {
    /// The label in the "EffectParam" translation context, with its mnemonic.
    const char* label;
    int32_t low;
    int32_t high;
    int32_t start;
    /// The slider's tick interval; 0 for a field alone.
    int32_t ticks;
    /// A word after the field ("degrees", "EffectParam" context); null for none.
    const char* unit = nullptr;
};

/// One row of the effect table.
struct EffectInfo {
    int32_t id;
    /// The effect object's class.
    const platform::CRuntimeClass* effect_class;
    const char* name;
    EffectPage page;
    /// Template id of the options dialog, whose help context is 0x20000 plus it; 0 for an
    /// effect without options.
    int32_t dialog;
    /// The numbers of the options dialog in the order it shows them; empty for effects
    /// whose options are not numbers (or whose dialog is the frame's own pane).
    std::span<const EffectParam> params;
    /// A new effect object with its defaults, taking the colours it uses from the palette's
    /// foreground and background (COLORREF); null when memory runs out.
    kroEffect* (*create)(uint32_t foreground, uint32_t background);
};

/// The row of an effect id; null outside 1..41.
const EffectInfo* FindEffectInfo(int32_t id);
/// The row of an effect class; null for a class the table does not hold.
const EffectInfo* FindEffectInfoOf(const platform::CRuntimeClass* effect_class);
/// Every row, in effect-id order.
std::span<const EffectInfo> EffectInfos();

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
