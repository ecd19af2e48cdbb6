/*
 * Takes "key value" lines from the front of a text, and writes and reads digests in that form.
 */
#include "core/safe_save/keyed_lines.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

bool dTakeKeyedLine(std::string* text, const char* key, std::string* value) {
    const size_t end = text->find('\n');
    const size_t size = std::strlen(key);
    // The key must end inside the first line: for key "old" and text "old 5\n", end is 5, size is
    // 3 and the value is "5".
    if (end == std::string::npos || text->compare(0, size, key) != 0 || end <= size ||
        (*text)[size] != ' ')
        return false;
    *value = text->substr(size + 1, end - size - 1);
    text->erase(0, end + 1);
    return true;
}

std::string dDigestLine(const char* key, const dContentDigest& digest) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %" PRIu64 " %016" PRIx64 "\n", key, digest.size,
                  digest.hash);
    return line;
}

bool dTakeDigestLine(std::string* text, const char* key, dContentDigest* digest) {
    std::string value;
    char rest = 0;
    // The line leaves `text` before its value is parsed, so a malformed digest is consumed too.
    return dTakeKeyedLine(text, key, &value) &&
           std::sscanf(value.c_str(), "%" SCNu64 " %" SCNx64 "%c", &digest->size, &digest->hash,
                       &rest) == 2;
}
