#include "fpx_summary.h"

#include <cstdlib>
#include <cstring>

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

char** string_field(FpxSummary& s, uint32_t field) {
    if (field < 8) return &s.strings[field];
    return field == FPX_SUMMARY_APPLICATION ? &s.application : nullptr;
}

void put_string(ByteWriter& w, const char* text) {
    const uint32_t n = text ? uint32_t(std::strlen(text)) : 0;
    w.u32(n);
    w.block(reinterpret_cast<const uint8_t*>(text ? text : ""), n);
}

char* get_string(ByteReader& r) {
    const uint32_t n = r.u32();
    const uint8_t* data = r.block(n);
    if (!data) return nullptr;
    auto* text = static_cast<char*>(std::malloc(size_t(n) + 1));
    if (!text) return nullptr;
    std::memcpy(text, data, n);
    text[n] = 0;
    return text;
}

} // namespace

bool merge_summary(FpxSummary& to, const FpxSummary& from, uint32_t fields) {
    const uint32_t take = fields & from.valid;
    for (uint32_t f = 0; f < FPX_SUMMARY_FIELDS; ++f) {
        if (!has(take, f)) continue;
        if (char** target = string_field(to, f)) {
            char* copy = duplicate(*string_field(const_cast<FpxSummary&>(from), f));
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
    ByteWriter w;
    w.u32(s.valid);
    for (uint32_t f = 0; f < FPX_SUMMARY_FIELDS; ++f) {
        if (!has(s.valid, f)) continue;
        if (f < 8)
            put_string(w, s.strings[f]);
        else if (f < FPX_SUMMARY_COUNTS)
            w.u64(s.times[f - FPX_SUMMARY_TIMES]);
        else if (f < FPX_SUMMARY_THUMBNAIL)
            w.u32(s.counts[f - FPX_SUMMARY_COUNTS]);
        else if (f == FPX_SUMMARY_THUMBNAIL) {
            w.u32(s.thumbnail_format);
            w.u32(s.thumbnail ? s.thumbnail_size : 0);
            if (s.thumbnail) w.block(s.thumbnail, s.thumbnail_size);
        } else if (f == FPX_SUMMARY_APPLICATION)
            put_string(w, s.application);
        else
            w.u32(s.security);
    }
    return w.out;
}

bool load_summary(const Bytes& stream, FpxSummary& s) {
    ByteReader r(stream);
    const uint32_t valid = r.u32() & ((1u << FPX_SUMMARY_FIELDS) - 1);
    for (uint32_t f = 0; f < FPX_SUMMARY_FIELDS && !r.failed; ++f) {
        if (!has(valid, f)) continue;
        if (char** target = string_field(s, f)) {
            *target = get_string(r);
            if (!*target) r.failed = true;
        } else if (f < FPX_SUMMARY_COUNTS) {
            s.times[f - FPX_SUMMARY_TIMES] = r.u64();
        } else if (f < FPX_SUMMARY_THUMBNAIL) {
            s.counts[f - FPX_SUMMARY_COUNTS] = r.u32();
        } else if (f == FPX_SUMMARY_THUMBNAIL) {
            s.thumbnail_format = r.u32();
            const uint32_t n = r.u32();
            const uint8_t* data = r.block(n);
            if (data && n) {
                s.thumbnail = static_cast<unsigned char*>(std::malloc(n));
                if (!s.thumbnail)
                    r.failed = true;
                else
                    std::memcpy(s.thumbnail, data, n), s.thumbnail_size = n;
            }
        } else {
            s.security = r.u32();
        }
        if (!r.failed) s.valid |= 1u << f;
    }
    if (r.failed) FpxFreeSummary(&s);
    return !r.failed;
}

} // namespace fpx

void FpxFreeSummary(FpxSummary* s) {
    if (!s) return;
    for (char*& text : s->strings)
        std::free(text), text = nullptr;
    std::free(s->application);
    std::free(s->thumbnail);
    *s = FpxSummary{};
}
