/*
 * Draws identifiers and name parts from the kernel's random bytes, and turns identifiers into
 * fixed-width lowercase hexadecimal and back, high word first; outputs are written only on
 * success.
 */
#include "core/safe_save/save_id.h"

#include <sys/random.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>

namespace {

int random_words(uint64_t* words, size_t count) {
    const size_t size = count * sizeof *words;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::getrandom(reinterpret_cast<char*>(words) + done, size - done, 0);
        // The kernel may give fewer bytes than asked, so each pass resumes at done; a return of 0
        // becomes EIO instead of looping forever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += size_t(n);
    }
    return 0;
}

} // namespace

int dNewSaveId(dSaveId* id) {
    uint64_t words[2];
    if (const int error = random_words(words, 2)) return error;
    id->high = words[0];
    id->low = words[1];
    return 0;
}

int dRandomNamePart(std::string* part) {
    uint64_t word = 0;
    if (const int error = random_words(&word, 1)) return error;
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, word);
    *part = text;
    return 0;
}

std::string dSaveIdText(const dSaveId& id) {
    char text[33];
    std::snprintf(text, sizeof text, "%016" PRIx64 "%016" PRIx64, id.high, id.low);
    return text;
}

bool dParseSaveId(const std::string& text, dSaveId* id) {
    if (text.size() != 32) return false;
    dSaveId parsed;
    for (size_t i = 0; i < 32; ++i) {
        const char c = text[i];
        // Capitals are refused, so an identifier has just one text form.
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        uint64_t& word = i < 16 ? parsed.high : parsed.low;
        // Earlier digits move up four bits: 1 then f gives 0x1f.
        word = word << 4 | uint64_t(digit);
    }
    // All zeros counts as no identifier in empty(), so it is refused here.
    if (parsed.empty()) return false;
    *id = parsed;
    return true;
}
