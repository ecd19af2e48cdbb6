/*
 * Works out which fields of a properties choice take effect and whether their values fit the
 * selection and the animation. FirstInvalid takes the fields in the order of kAnmPropertyFields,
 * asks Counts whether each will be applied and only then tests its Value against its Range. Counts
 * and Range both rely on IndexEnabled, so the limits of the transparent index follow the
 * transparency and palette choices. Nothing is stored here: each answer is computed afresh from
 * the choices and the context passed in.
 */
#include "animator/shell/anm_frame_properties.h"

namespace {

constexpr int kMaxFrameSize = 2048;
constexpr int kMaxDelayMs = 65535;
constexpr int kColorsWithoutIndex = 256;

/// The property whose tick makes a field count.
AnmFrameProperty owner_of(AnmPropertyField field) {
    switch (field) {
    case kAnmFieldWidth:
        return kAnmPropWidth;
    case kAnmFieldHeight:
        return kAnmPropHeight;
    case kAnmFieldLeft:
        return kAnmPropLeft;
    case kAnmFieldTop:
        return kAnmPropTop;
    case kAnmFieldIndex:
        return kAnmPropTransparency;
    case kAnmFieldDelay:
        return kAnmPropDelay;
    }
    return kAnmPropCount;
}

} // namespace

bool AnmFrameProperties::IndexEnabled(const AnmPropertiesContext& context) const {
    return apply[kAnmPropTransparency] && transparency == 1 &&
           (context.samePalette || palette_is_global());
}

int AnmFrameProperties::IndexColorCount(const AnmPropertiesContext& context) const {
    if (!IndexEnabled(context)) return kColorsWithoutIndex;
    // The global palette comes first because the frames are about to be moved to it. With 16
    // global and 256 common colours the index may then run from 0 to 15 only.
    return palette_is_global() ? context.globalColors : context.commonColors;
}

AnmValueRange AnmFrameProperties::Range(AnmPropertyField field,
                                        const AnmPropertiesContext& context) const {
    switch (field) {
    case kAnmFieldWidth:
    case kAnmFieldHeight:
        return {1, kMaxFrameSize};
    case kAnmFieldLeft:
        // Both ends are included: a new width of 100 on a screen 320 wide accepts -100 to 320.
        return {-(apply[kAnmPropWidth] ? width : context.largestWidth), context.screenWidth};
    case kAnmFieldTop:
        return {-(apply[kAnmPropHeight] ? height : context.largestHeight), context.screenHeight};
    case kAnmFieldIndex:
        return {0, IndexColorCount(context) - 1};
    case kAnmFieldDelay:
        return {0, kMaxDelayMs};
    }
    return {};
}

int AnmFrameProperties::Value(AnmPropertyField field) const {
    switch (field) {
    case kAnmFieldWidth:
        return width;
    case kAnmFieldHeight:
        return height;
    case kAnmFieldLeft:
        return left;
    case kAnmFieldTop:
        return top;
    case kAnmFieldIndex:
        return index;
    case kAnmFieldDelay:
        return delayMs;
    }
    return 0;
}

bool AnmFrameProperties::Counts(AnmPropertyField field, const AnmPropertiesContext& context) const {
    if (!apply[owner_of(field)]) return false;
    // A ticked transparency is not enough for the index, which is unused when the choice is No.
    return field != kAnmFieldIndex || IndexEnabled(context);
}

std::optional<AnmPropertyField>
AnmFrameProperties::FirstInvalid(const AnmPropertiesContext& context) const {
    for (AnmPropertyField field : kAnmPropertyFields)
        if (Counts(field, context) && !Range(field, context).Holds(Value(field))) return field;
    return std::nullopt;
}
