/*
 * Keeps the FlashPix toolkit running while uses are held, converts summary records to and from the
 * toolkit's form, and works out image sizes after a viewing transform. Each successful dFpxTakeUse
 * needs one dFpxGiveUse; the count they share is a plain int, so calls must not overlap between
 * threads.
 */
#include "formats/fpx/fpx_toolkit.h"

#include <algorithm>

namespace {

// The toolkit's resampling choice: the nearest stored resolution at or above a request.
constexpr int kNearestResolution = 3;

int use_count = 0;

constexpr double kMaxSide = 65536;
// Both limits are exclusive: a transformed size of 8192 x 8192 is exactly 2^26 pixels and is
// refused, while 8192 x 8191 passes.
constexpr double kMaxPixels = double(1 << 26);

char* FpxSummaryInfo::*const kStrings[] = {
    &FpxSummaryInfo::title,       &FpxSummaryInfo::subject,         &FpxSummaryInfo::author,
    &FpxSummaryInfo::keywords,    &FpxSummaryInfo::comments,        &FpxSummaryInfo::template_name,
    &FpxSummaryInfo::last_author, &FpxSummaryInfo::revision_number,
};

} // namespace

bool dFpxTakeUse(unsigned long memory_limit) {
    // Only the use that starts the toolkit sets the limit; while others are held, memory_limit is
    // ignored.
    if (use_count == 0) {
        if (FpxStart() != FPX_OK) return false;
        if (FpxRestart(memory_limit ? memory_limit : dFpxDefaultMemoryLimit) != FPX_OK) {
            // Undoes the successful start; the count is still 0, so the next call tries from the
            // beginning.
            FpxShutDown();
            return false;
        }
        FpxSetResampleOption(kNearestResolution);
    }
    ++use_count;
    return true;
}

void dFpxGiveUse() {
    if (use_count > 0 && --use_count == 0) FpxShutDown();
}

// The result must not be passed to dFpxTakeSummary, which would give the borrowed blocks a second
// owner.
FpxSummary dFpxToolkitSummary(const FpxSummaryInfo& info) {
    FpxSummary s;
    s.valid = info.flags & FpxAllSummaryFields;
    for (int i = 0; i < 8; ++i)
        s.strings[i] = info.*kStrings[i];
    s.times[0] = info.editing_time, s.times[1] = info.last_printed;
    s.times[2] = info.created, s.times[3] = info.last_saved;
    s.counts[0] = info.page_count, s.counts[1] = info.word_count, s.counts[2] = info.char_count;
    s.thumbnail_size = info.thumbnail.size;
    s.thumbnail_format = info.thumbnail.format;
    s.thumbnail = info.thumbnail.data;
    // The thumbnail is passed only when its data exists.
    if (!info.thumbnail.data) s.valid &= ~(1u << FpxThumbnail);
    s.application = info.app_name;
    s.security = info.security;
    return s;
}

void dFpxTakeSummary(FpxSummaryInfo& info, FpxSummary& from) {
    // Frees the old blocks before the assignments below overwrite their pointers.
    dClearSummaryInfo(info);
    info.flags = from.valid & FpxAllSummaryFields;
    for (int i = 0; i < 8; ++i)
        info.*kStrings[i] = from.strings[i];
    info.editing_time = from.times[0], info.last_printed = from.times[1];
    info.created = from.times[2], info.last_saved = from.times[3];
    info.page_count = from.counts[0], info.word_count = from.counts[1];
    info.char_count = from.counts[2];
    info.thumbnail = {from.thumbnail_size, from.thumbnail_format, from.thumbnail};
    info.app_name = from.application;
    info.security = from.security;
    // Without this, both records would point to the blocks info now owns.
    from = FpxSummary{};
}

bool dFpxTransformedSize(const float m[8], long& width, long& height) {
    static const float identity[8] = {1, 0, 0, 0, 0, 1, 0, 0};
    // The identity keeps the size as given, with no toolkit call and no limit check.
    if (std::equal(m, m + 8, identity)) return true;
    double new_w = 0, new_h = 0;
    if (FpxTransformedExtent(m, double(width), double(height), &new_w, &new_h) != FPX_OK)
        return false;
    // A shear can stretch the bounding box without end: sizes beyond any image the library
    // makes are refused before a caller allocates for them.
    if (!(new_w < kMaxSide && new_h < kMaxSide && new_w * new_h < kMaxPixels)) return false;
    width = long(new_w + 0.5);
    height = long(new_h + 0.5);
    return true;
}
