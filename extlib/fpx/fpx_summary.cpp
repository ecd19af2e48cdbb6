/*
 * Moves document summaries between the FpxSummary record and its property set, and from one record
 * to another. Merging, storing and loading walk the field numbers through the same chain of cases
 * (text, time, count, thumbnail, security), so a change to the fields has to be made in all three.
 * Bit f of valid tells whether field f is held. Texts and the thumbnail are malloc blocks that
 * belong to the record until FpxFreeSummary releases them.
 */
#include "fpx/fpx_summary.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "fpx/fpx_property.h"

namespace fpx {

namespace {

bool has(uint32_t flags, uint32_t field) {
    return (flags >> field) & 1;
}

char* duplicate(const char* text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// Gives the place of a text field in s, or null for a field of another kind. Callers ask this
// first: the application name is numbered apart from the other texts, and the range checks that
// follow would take it for something else.
char** string_field(FpxSummary& s, uint32_t field) {
    if (field < 8) return &s.strings[field];
    return field == FPX_SUMMARY_APPLICATION ? &s.application : nullptr;
}

// The summary information's property ids: field f of the record is property kFirstId + f
// (title 2 to security 19), and its format id.
constexpr uint32_t kFirstId = 2;
constexpr uint32_t kCodePage = 1;
constexpr ClassId kSummaryFormat = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                    0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};

char* copy_text(const std::string& text) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

// Each copy is made before the old value is freed. When memory runs out, the failing field stays
// as it was, while fields merged earlier keep their new values and bits.
bool merge_summary(FpxSummary& to, const FpxSummary& from, uint32_t fields) {
    const uint32_t take = fields & from.valid;
    for (uint32_t f = 0; f < FPX_SUMMARY_FIELDS; ++f) {
        if (!has(take, f)) continue;
        if (char** target = string_field(to, f)) {
            char* copy = duplicate(*string_field(const_cast<FpxSummary&>(from), f));
            // duplicate also returns null for a null source, so a null copy means lack of memory
            // only if there was text to copy.
            if (!copy && *string_field(const_cast<FpxSummary&>(from), f)) return false;
            std::free(*target);
            *target = copy;
        } else if (f < FPX_SUMMARY_COUNTS) {
            to.times[f - FPX_SUMMARY_TIMES] = from.times[f - FPX_SUMMARY_TIMES];
        } else if (f < FPX_SUMMARY_THUMBNAIL) {
            to.counts[f - FPX_SUMMARY_COUNTS] = from.counts[f - FPX_SUMMARY_COUNTS];
        } else if (f == FPX_SUMMARY_THUMBNAIL) {
            unsigned char* copy = nullptr;
            if (from.thumbnail && from.thumbnail_size) {
                copy = static_cast<unsigned char*>(std::malloc(from.thumbnail_size));
                if (!copy) return false;
                std::memcpy(copy, from.thumbnail, from.thumbnail_size);
            }
            std::free(to.thumbnail);
            to.thumbnail = copy;
            // An empty thumbnail replaces the old one by null and size 0, and its bit is still
            // set.
            to.thumbnail_size = copy ? from.thumbnail_size : 0;
            to.thumbnail_format = from.thumbnail_format;
        } else {
            to.security = from.security;
        }
        to.valid |= 1u << f;
    }
    return true;
}

Bytes store_summary(const FpxSummary& s) {
    PropertyWriter w;
    // Names the code page of the texts, which are written byte for byte and so must already be in
    // it.
    w.i2(kCodePage, 1252);
    for (uint32_t f = 0; f < FPX_SUMMARY_FIELDS; ++f) {
        if (!has(s.valid, f)) continue;
        const uint32_t id = kFirstId + f;
        if (char* const* text = string_field(const_cast<FpxSummary&>(s), f)) {
            // After a merge a field can be marked valid and yet be null; it is then left out of
            // the stream.
            if (*text) w.text(id, *text);
        } else if (f < FPX_SUMMARY_COUNTS) {
            w.filetime(id, s.times[f - FPX_SUMMARY_TIMES]);
        } else if (f < FPX_SUMMARY_THUMBNAIL) {
            w.u4(id, s.counts[f - FPX_SUMMARY_COUNTS], VT_I4);
        } else if (f == FPX_SUMMARY_THUMBNAIL) {
            if (s.thumbnail)
                w.clipboard(id, int32_t(s.thumbnail_format), s.thumbnail, s.thumbnail_size);
        } else {
            w.u4(id, s.security, VT_I4);
        }
    }
    return w.finish(kSummaryFormat);
}

// s must come in empty: its pointers are overwritten without being freed, and a stream that does
// not parse leaves it untouched.
bool load_summary(const Bytes& stream, FpxSummary& s) {
    PropertyReader r;
    if (!r.parse(stream)) return false;
    bool ok = true;
    for (uint32_t f = 0; f < FPX_SUMMARY_FIELDS && ok; ++f) {
        const uint32_t id = kFirstId + f;
        bool present;
        if (char** target = string_field(s, f)) {
            std::string text;
            present = r.text(id, text);
            // A missing property is no failure; a failed allocation is, and ends the loop.
            if (present) ok = (*target = copy_text(text)) != nullptr;
        } else if (f < FPX_SUMMARY_COUNTS) {
            present = r.filetime(id, s.times[f - FPX_SUMMARY_TIMES]);
        } else if (f < FPX_SUMMARY_THUMBNAIL) {
            present = r.u32(id, s.counts[f - FPX_SUMMARY_COUNTS]);
        } else if (f == FPX_SUMMARY_THUMBNAIL) {
            int32_t format = 0;
            const uint8_t* data = nullptr;
            uint32_t size = 0;
            present = r.clipboard(id, format, data, size);
            if (present && size) {
                s.thumbnail = static_cast<unsigned char*>(std::malloc(size));
                ok = s.thumbnail != nullptr;
                if (ok) std::memcpy(s.thumbnail, data, size), s.thumbnail_size = size;
            }
            s.thumbnail_format = uint32_t(format);
        } else {
            present = r.u32(id, s.security);
        }
        if (present && ok) s.valid |= 1u << f;
    }
    if (!ok) FpxFreeSummary(&s);
    return ok;
}

} // namespace fpx

// Leaves an empty record, so a second call frees nothing. The pointers in it must come from
// malloc.
void FpxFreeSummary(FpxSummary* s) {
    if (!s) return;
    for (char*& text : s->strings)
        std::free(text), text = nullptr;
    std::free(s->application);
    std::free(s->thumbnail);
    *s = FpxSummary{};
}
