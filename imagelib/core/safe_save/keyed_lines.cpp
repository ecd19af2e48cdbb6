#include "core/safe_save/keyed_lines.h"

#include <cstring>

bool dTakeKeyedLine(std::string* text, const char* key, std::string* value) {
    const size_t end = text->find('\n');
    const size_t size = std::strlen(key);
    if (end == std::string::npos || text->compare(0, size, key) != 0 || end <= size ||
        (*text)[size] != ' ')
        return false;
    *value = text->substr(size + 1, end - size - 1);
    text->erase(0, end + 1);
    return true;
}
