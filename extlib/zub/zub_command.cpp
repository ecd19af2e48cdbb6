/*
 * Turns a command text into a table row and its numbers, all by splitting on spaces and tabs.
 * parse_command takes the first token as the effect word, finds its row in kCommands, then
 * match_pattern walks the row's pattern and the rest of the text side by side, one token each.
 * Nothing is run here: the caller gets the row's function through Command::spec, and ranges are
 * left to the effects.
 */
#include "zub/zub_command.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "zub/zub.h"
#include "zub/zub_effects.h"

namespace zub {
namespace {

constexpr char kConvolvePattern[] = "i i i f f f f f f f f f f f f f f f f";

// A row's index plus one becomes Command::id, so a row put in the middle renumbers those after it.
// Floats and ints are stored apart, each in text order: Wipe's bracketed pair "[ f f ]" lands in
// f[2] and f[3], its cell size in i[1] and i[2]. Changing a pattern therefore shifts the indices
// its effect reads.
constexpr CommandSpec kCommands[] = {
    {"Add", "", 2, combine_add},
    {"And", "", 2, combine_and},
    {"Max", "", 2, combine_max},
    {"Min", "", 2, combine_min},
    {"MUL", "", 2, combine_mul},
    {"Or", "", 2, combine_or},
    {"Sub", "", 2, combine_sub},
    {"Xor", "", 2, combine_xor},
    {"Wipe", "i f f [ f f ] f f f [ i i ] f [ (argb) i i i i ]", 2, wipe},
    {"Add_Noise", "f f f i", 1, add_noise},
    {"BlurFilter", "f f i i", 1, blur_filter},
    {"BlurMotionFilter", "f f i i", 1, blur_motion},
    {"Bubble", "f f f f f f i i", 1, bubble},
    {"ChromaKey", "[ (argb) i i i i ] f", 1, chroma_key},
    {"Convolve", kConvolvePattern, 1, convolve},
    {"Droplet", "f f f f f f f f f i i", 1, droplet},
    {"Edge", "i i i", 1, edge},
    {"Emboss", "f i i i", 1, emboss},
    {"Kscope", "f f f f f f i f i i", 1, kscope},
    {"LumaKey", "f f", 1, luma_key},
    {"Median3x3", "", 1, median_3x3},
    {"MedianX5", "", 1, median_x5},
    {"Mirage", "f f f f i i", 1, mirage},
    {"Monochrome", "", 1, monochrome},
    {"Mul_Noise", "f f", 1, mul_noise},
    {"Negate", "", 1, negate},
    {"Outlier3x3", "f i", 1, outlier_3x3},
    {"OutlierX5", "f i", 1, outlier_x5},
    {"Pinch", "f f f f f i i", 1, pinch},
    {"Ripple", "f f f f f f i i", 1, ripple},
    {"Sharpen", "f f f f", 1, sharpen},
    {"Shear", "f f f f f f f i i", 1, shear},
    {"Tilt", "f f f f f f f i i", 1, tilt},
    {"Turbulence", "f f f f f i i", 1, turbulence},
    {"Vortex", "f f f f f i i", 1, vortex},
    {"Waves", "f f f f f f i i", 1, waves},
};

bool is_space(char c) {
    return c == ' ' || c == '\t';
}

/// Splits off the next token of text; an empty view when none is left.
std::string_view next_token(std::string_view& text) {
    std::size_t start = 0;
    while (start < text.size() && is_space(text[start]))
        ++start;
    std::size_t end = start;
    while (end < text.size() && !is_space(text[end]))
        ++end;
    std::string_view token = text.substr(start, end - start);
    // The separator after the token stays in text and is skipped by the next call.
    text.remove_prefix(end);
    return token;
}

bool parse_float(std::string_view token, double& out) {
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, out, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", hence isfinite; ptr == end turns down a tail such
    // as "1.5x".
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool parse_int(std::string_view token, int& out) {
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, out, 10);
    // "3.0" fails here, since parsing stops at the dot.
    return ec == std::errc() && ptr == end;
}

/// Matches the tokens of text against the command's pattern, storing the numbers in out.
bool match_pattern(std::string_view text, const CommandSpec& spec, Command& out) {
    std::string_view pattern = spec.pattern;
    // Literals need spaces around them too: "[0" is one token and does not match "[".
    for (std::string_view want = next_token(pattern); !want.empty(); want = next_token(pattern)) {
        const std::string_view token = next_token(text);
        if (token.empty()) return false;
        if (want == "f") {
            if (out.float_count == kMaxFloats) return false;
            if (!parse_float(token, out.f[out.float_count++])) return false;
        } else if (want == "i") {
            if (out.int_count == kMaxInts) return false;
            if (!parse_int(token, out.i[out.int_count++])) return false;
        } else if (token != want) {
            return false;
        }
    }
    return next_token(text).empty();
}

} // namespace

const CommandSpec* command_table(std::size_t* count) {
    if (count) *count = std::size(kCommands);
    return kCommands;
}

int parse_command(const char* text, Command& out) {
    out = Command();
    if (!text) return ZUB_ERROR_COMMAND;
    // Looking one byte past the limit tells a text of just the allowed length from a longer one,
    // without scanning further.
    const std::size_t length = strnlen(text, ZUB_MAX_COMMAND + 1);
    if (length > ZUB_MAX_COMMAND) return ZUB_ERROR_COMMAND;
    std::string_view rest(text, length);
    const std::string_view word = next_token(rest);
    for (std::size_t k = 0; k < std::size(kCommands); ++k) {
        if (word != kCommands[k].word) continue;
        out.spec = &kCommands[k];
        out.id = int(k) + 1;
        if (match_pattern(rest, kCommands[k], out)) return ZUB_OK;
        // Drops the row and any numbers stored before the mismatch, so a failed parse leaves spec
        // null.
        out = Command();
        return ZUB_ERROR_COMMAND;
    }
    return ZUB_ERROR_COMMAND;
}

} // namespace zub
