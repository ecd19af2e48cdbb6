/*
 * Copies and clears summary records field by field, guided by the bits in their flags. Tables of
 * member pointers let one loop serve the strings, times and counts, while the thumbnail,
 * application name and security value have branches of their own. New blocks come from malloc and
 * replaced ones go to free, so the records passed in must hold malloc blocks or null.
 */
#include "formats/fpx/fpx_summary_info.h"

#include <cstdlib>
#include <cstring>

namespace {

// The order must follow FpxTitle to FpxRevisionNumber, as the field number is the index.
char* FpxSummaryInfo::*const kStrings[] = {
    &FpxSummaryInfo::title,       &FpxSummaryInfo::subject,         &FpxSummaryInfo::author,
    &FpxSummaryInfo::keywords,    &FpxSummaryInfo::comments,        &FpxSummaryInfo::template_name,
    &FpxSummaryInfo::last_author, &FpxSummaryInfo::revision_number,
};
uint64_t FpxSummaryInfo::*const kTimes[] = {&FpxSummaryInfo::editing_time,
                                            &FpxSummaryInfo::last_printed, &FpxSummaryInfo::created,
                                            &FpxSummaryInfo::last_saved};
uint32_t FpxSummaryInfo::*const kCounts[] = {
    &FpxSummaryInfo::page_count, &FpxSummaryInfo::word_count, &FpxSummaryInfo::char_count};

bool has(uint32_t flags, uint32_t field) {
    return (flags >> field) & 1;
}

/// Replaces *target by a copy of text; false when memory runs out.
bool replace_string(char*& target, const char* text) {
    char* copy = nullptr;
    if (text) {
        const size_t n = std::strlen(text) + 1;
        copy = static_cast<char*>(std::malloc(n));
        if (!copy) return false;
        std::memcpy(copy, text, n);
    }
    // Freed only once the copy exists, so a failed allocation keeps the old string, and text may
    // be target itself.
    std::free(target);
    target = copy;
    return true;
}

bool replace_thumbnail(FpxThumbnailData& to, const FpxThumbnailData& from) {
    unsigned char* copy = nullptr;
    if (from.data && from.size) {
        copy = static_cast<unsigned char*>(std::malloc(from.size));
        if (!copy) return false;
        std::memcpy(copy, from.data, from.size);
    }
    std::free(to.data);
    // Missing data or a zero size gives a null block of size 0, though the format is still copied.
    to = {copy ? from.size : 0, from.format, copy};
    return true;
}

} // namespace

bool dMergeSummaryInfo(FpxSummaryInfo& to, const FpxSummaryInfo& from, uint32_t fields) {
    const uint32_t take = fields & from.flags & FpxAllSummaryFields;
    for (uint32_t f = 0; f < FpxSummaryFieldCount; ++f) {
        if (!has(take, f)) continue;
        bool ok = true;
        // The later tables count from their own first field: FpxCreated is 10 and FpxEditingTime
        // 8, so it uses kTimes[2].
        if (f <= FpxRevisionNumber)
            ok = replace_string(to.*kStrings[f], from.*kStrings[f]);
        else if (f <= FpxLastSaved)
            to.*kTimes[f - FpxEditingTime] = from.*kTimes[f - FpxEditingTime];
        else if (f <= FpxCharCount)
            to.*kCounts[f - FpxPageCount] = from.*kCounts[f - FpxPageCount];
        else if (f == FpxThumbnail)
            ok = replace_thumbnail(to.thumbnail, from.thumbnail);
        else if (f == FpxAppName)
            ok = replace_string(to.app_name, from.app_name);
        else
            to.security = from.security;
        // Fields merged before the failure stay merged; this one keeps its old value and flag.
        if (!ok) return false;
        to.flags |= 1u << f;
    }
    return true;
}

void dClearSummaryInfo(FpxSummaryInfo& info) {
    for (auto field : kStrings)
        std::free(info.*field);
    std::free(info.app_name);
    std::free(info.thumbnail.data);
    info = FpxSummaryInfo{};
}
