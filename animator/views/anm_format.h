#pragma once
// printf-style formatting of the program's own string-table formats.

#include <cstdint>
#include <cstdio>
#include <string>

#include "animator/res/anm_strings.h"

/// The format `format` filled with `args`.
template <class... Args> std::string FormatText(const std::string& format, Args... args) {
    const int length = std::snprintf(nullptr, 0, format.c_str(), args...);
    if (length <= 0) return std::string();
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), args...);
    text.resize(size_t(length));
    return text;
}

/// String `id` of the table, used as a format.
template <class... Args> std::string FormatAnmString(uint32_t id, Args... args) {
    return FormatText(LoadAnmString(id), args...);
}
