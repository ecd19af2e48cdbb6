/*
 * Nets correction steps against each other as they are added, then replays the remaining list on a
 * copy of an image. Adding a step finds its opposite in a fixed pair table and uses up levels of
 * listed opposites before appending the rest. Applying runs the list in order on that copy and
 * gives up at the first failure.
 */
#include "composer/dialogs/correct_steps.h"

#include <utility>

#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "zub/zub_filters.h"

int32_t OppositeCorrection(int32_t id) {
    // Each pair is matched from both sides, so an id may stand in one pair only.
    static constexpr std::pair<int32_t, int32_t> kOpposites[] = {
        {1406, 1407}, {1410, 1411}, {1412, 1415}, {1413, 1414},
        {1416, 1418}, {1420, 1437}, {1422, 1434}, {1433, 1608},
    };
    for (auto [a, b] : kOpposites) {
        if (id == a) return b;
        if (id == b) return a;
    }
    return 0;
}

void AddCorrectStep(CorrectStepList& steps, CComCorrectStep step) {
    const int32_t opposite = OppositeCorrection(step.id);
    // Every removal restarts from the head; the walk ends because each one shortens the list.
    for (size_t i = 0; i < steps.size();) {
        CComCorrectStep& entry = steps[i];
        if (opposite == 0 || entry.id != opposite) {
            ++i;
            continue;
        }
        // A listed opposite at 5 against a new 3 stays with 2; at 3 against 5 it is removed and 2
        // goes on.
        if (entry.level > step.level) {
            entry.level -= step.level;
            return;
        }
        const int32_t used = entry.level;
        steps.erase(steps.begin() + std::ptrdiff_t(i));
        if (used == step.level) return;
        step.level -= used;
        i = 0;
    }
    steps.push_back(step);
}

dDirectImage* ApplyCorrectionSteps(const dDirectImage* image, const CorrectStepList& steps,
                                   bool monochrome) {
    if (steps.empty() || !image) return nullptr;
    dDirectImagePtr result(monochrome ? dZUBMonochromeImage(image) : dCreateDirectImage(image));
    if (!result || (image->buffer() && !result->buffer())) return nullptr;
    for (const CComCorrectStep& step : steps)
        if (!step.Apply(result.get(), true)) return nullptr;
    return result.release();
}
