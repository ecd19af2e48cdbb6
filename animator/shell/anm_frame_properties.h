#pragma once
// The choices of "Change Properties at One Time": which of nine image-frame properties to
// set on every selected image frame and the one value of each, with the rules that bound
// the values by the selection and the animation.

#include <array>
#include <optional>

/// What the selected image frames and the animation allow.
struct AnmPropertiesContext {
    /// Every selected image frame has the same palette.
    bool samePalette = false;
    /// The animation has a global palette.
    bool globalPalette = false;
    int screenWidth = 0;
    int screenHeight = 0;
    int largestWidth = 0;
    int largestHeight = 0;
    /// Entries of the global palette and, with `samePalette`, of the frames' palette.
    int globalColors = 0;
    int commonColors = 0;
};

/// The properties, in the order they are applied.
enum AnmFrameProperty : int {
    kAnmPropWidth,
    kAnmPropHeight,
    kAnmPropLeft,
    kAnmPropTop,
    kAnmPropTransparency,
    kAnmPropInterlace,
    kAnmPropDelay,
    kAnmPropPalette,
    kAnmPropDisposal,
    kAnmPropCount,
};

/// A field that is range-checked: the four geometry values, the transparent index, the delay.
enum AnmPropertyField : int {
    kAnmFieldWidth,
    kAnmFieldHeight,
    kAnmFieldLeft,
    kAnmFieldTop,
    kAnmFieldIndex,
    kAnmFieldDelay,
};
inline constexpr AnmPropertyField kAnmPropertyFields[] = {
    kAnmFieldWidth, kAnmFieldHeight, kAnmFieldLeft, kAnmFieldTop, kAnmFieldIndex, kAnmFieldDelay};

struct AnmValueRange {
    int low = 0;
    int high = 0;
    bool Holds(int value) const { return value >= low && value <= high; }
};

struct AnmFrameProperties {
    /// Which properties are set.
    std::array<bool, kAnmPropCount> apply{};
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    /// 0 No, 1 Yes; -1 none chosen.
    int transparency = -1;
    int index = 0;
    /// 0 No, 1 Yes; -1 none chosen.
    int interlace = -1;
    int delayMs = 0;
    /// 0 the global palette, 1 the frame's own; -1 none chosen.
    int palette = -1;
    /// 0..3; -1 none chosen.
    int disposal = -1;

    /// The transparent index applies: transparency is set to Yes and the frames share one
    /// palette, or are all moved to the global one.
    bool IndexEnabled(const AnmPropertiesContext& context) const;
    /// The entries the index is counted in: 256 while it does not apply.
    int IndexColorCount(const AnmPropertiesContext& context) const;
    /// The accepted values of a field. A frame may stand out to the left or top by up to
    /// its width or height (the new one when it is set).
    AnmValueRange Range(AnmPropertyField field, const AnmPropertiesContext& context) const;
    int Value(AnmPropertyField field) const;
    /// The field will be applied: its property is set (and, for the index, it applies).
    /// A value that will not be applied cannot hold the user in the dialog.
    bool Counts(AnmPropertyField field, const AnmPropertiesContext& context) const;
    /// The first field out of its range among those of the properties that are set;
    /// nothing when all are inside.
    std::optional<AnmPropertyField> FirstInvalid(const AnmPropertiesContext& context) const;

  private:
    bool palette_is_global() const { return apply[kAnmPropPalette] && palette == 0; }
};
