/*
 * Fills a command text in one walk over the format, copying plain characters and putting a number
 * in place of each %d or %f, until the end or the first failure.
 */
#include "zub/zub_command_text.h"

#include <charconv>

namespace {

// Moves out only on success. For 'f', 0.5 becomes 0.500000 and an int is refused.
bool append_number(char*& out, char* end, const dZUBNumber& number, char kind) {
    std::to_chars_result r;
    if (kind == 'd' && !number.is_float)
        r = std::to_chars(out, end, number.i);
    else if (kind == 'f' && number.is_float)
        r = std::to_chars(out, end, number.f, std::chars_format::fixed, 6);
    else
        return false;
    if (r.ec != std::errc()) return false;
    out = r.ptr;
    return true;
}

} // namespace

bool dZUBFormatCommand(char (&text)[dZUBCommandCapacity], const char* format,
                       std::initializer_list<dZUBNumber> numbers) {
    char* out = text;
    char* const end = text + dZUBCommandCapacity - 1; // room for the NUL
    const dZUBNumber* next = numbers.begin();
    bool ok = format != nullptr;
    for (const char* p = format; ok && *p; ++p) {
        if (p[0] == '%' && (p[1] == 'd' || p[1] == 'f')) {
            // The end check comes first, so *next++ never reads past the list.
            ok = next != numbers.end() && append_number(out, end, *next++, p[1]);
            ++p;
        } else if (out < end) {
            *out++ = *p;
        } else {
            ok = false;
        }
    }
    ok = ok && next == numbers.end();
    *(ok ? out : text) = '\0';
    return ok;
}
