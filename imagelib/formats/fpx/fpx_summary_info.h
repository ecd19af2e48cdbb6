#pragma once
// The document summary information of a FlashPix file, as callers of the image library
// see it. Strings and thumbnail data are separate heap blocks (malloc) owned by whoever
// holds the record; dFPXImageFile::free_summary_info releases them.

#include <cstdint>

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// Bits of FpxSummaryInfo::flags: bit i set when field i is present.
enum FpxSummaryField : uint32_t {
    FpxTitle = 0,
    FpxSubject,
    FpxAuthor,
    FpxKeywords,
    FpxComments,
    FpxTemplate,
    FpxLastAuthor,
    FpxRevisionNumber,
    FpxEditingTime,
    FpxLastPrinted,
    FpxCreated,
    FpxLastSaved,
    FpxPageCount,
    FpxWordCount,
    FpxCharCount,
    FpxThumbnail,
    FpxAppName,
    FpxSecurity,
    FpxSummaryFieldCount,
};
constexpr uint32_t FpxAllSummaryFields = (1u << FpxSummaryFieldCount) - 1;

struct FpxThumbnailData {
    uint32_t size = 0;
    uint32_t format = 0;
    unsigned char* data = nullptr;
};

struct FpxSummaryInfo {
    uint32_t flags = 0;
    char* title = nullptr;
    char* subject = nullptr;
    char* author = nullptr;
    char* keywords = nullptr;
    char* comments = nullptr;
    char* template_name = nullptr;
    char* last_author = nullptr;
    char* revision_number = nullptr;
    uint64_t editing_time = 0; ///< file times: 100 ns units since 1601
    uint64_t last_printed = 0;
    uint64_t created = 0;
    uint64_t last_saved = 0;
    uint32_t page_count = 0;
    uint32_t word_count = 0;
    uint32_t char_count = 0;
    FpxThumbnailData thumbnail;
    char* app_name = nullptr;
    uint32_t security = 0;
};

QUOR_API_END

/// Copies the fields `fields` selects that `from` holds into `to` (strings and thumbnail
/// duplicated), replacing what `to` had in them; false when memory runs out.
bool dMergeSummaryInfo(FpxSummaryInfo& to, const FpxSummaryInfo& from, uint32_t fields);
/// Releases the strings and thumbnail data and clears the record.
void dClearSummaryInfo(FpxSummaryInfo& info);
