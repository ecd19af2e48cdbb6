/*
 * Keeps a text in a malloc block one byte longer than its length, with a 0 at the end. Every
 * change of length goes through assign or append, which build a new block and swap it in, so
 * pointers taken from the string earlier are dead afterwards. Comparisons come in two families:
 * byte order up to the first 0, and an order that ignores ASCII case and uses the lengths.
 */
#include "core/model/xstring.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace {

// Blocks live on the library's allocator, as every buffer the library hands out.
char* new_block(unsigned int n) {
    return static_cast<char*>(std::malloc(size_t(n) + 1));
}

// Unsigned byte order of two texts up to the first difference or the terminating 0.
int byte_order(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    // Testing *x alone is enough: if b ends first, its 0 differs from *x and the loop stops.
    while (*x && *x == *y)
        ++x, ++y;
    return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

// Difference of the first differing bytes, as a signed 8-bit value.
int byte_difference(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y)
        ++x, ++y;
    // The difference wraps to 8 bits, so its sign need not match byte_order: bytes 1 and 255 give
    // 1 - 255 = -254, which becomes 2.
    return static_cast<signed char>(static_cast<unsigned char>(*x - *y));
}

// Folds ASCII letters to upper case whatever the locale. 'a' (97) becomes 65, so '_' (95) sorts
// after every letter.
int fold(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

int folded_compare(const char* a, size_t la, const char* b, size_t lb) {
    const size_t n = la < lb ? la : lb;
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        const int fx = fold(x), fy = fold(y);
        if (fx != fy) return static_cast<signed char>(static_cast<unsigned char>(fx - fy));
    }
    // With equal folded prefixes the length decides: "abc" against "AB" gives 1.
    return int(la) - int(lb);
}

// Orders two texts of which at least one is null, as the callers ensure. Null equals the empty
// text and comes before any other.
int null_order(const char* a, const char* b) {
    if (!b) return a && *a ? 1 : 0;
    return b && *b ? -1 : 0;
}

template <class Map> void map_single_bytes(char* s, Map map) {
    // Puts mblen back in its initial shift state, so an earlier scan cannot affect this one.
    std::mblen(nullptr, 0);
    while (*s) {
        const int n = std::mblen(s, MB_CUR_MAX);
        // A byte sequence invalid in the current locale ends the mapping; the rest of the text
        // stays as it was.
        if (n <= 0) return;
        // Only single-byte characters are mapped. Longer ones are stepped over whole, since
        // changing one of their bytes would corrupt them.
        if (n == 1) *s = static_cast<char>(map(static_cast<unsigned char>(*s)));
        s += n;
    }
}

} // namespace

xString::xString() : data_(new_block(0)), length_(0) {
    data_[0] = 0;
}

xString::xString(const char* text) : xString() {
    if (text) assign(text, unsigned(std::strlen(text)));
}

xString::xString(const char* text, int n) : xString() {
    if (!text || n <= 0) return;
    // strnlen reads at most n bytes, so text needs no terminator within them.
    assign(text, unsigned(strnlen(text, size_t(n))));
}

xString::xString(const xString& other) : xString() {
    assign(other.data_, other.length_);
}

xString::~xString() {
    std::free(data_);
}

xString& xString::operator=(const char* text) {
    if (text == data_) return *this;
    if (!text) text = "";
    assign(text, unsigned(std::strlen(text)));
    return *this;
}

xString& xString::operator=(const xString& other) {
    if (this != &other) assign(other.data_, other.length_);
    return *this;
}

void xString::assign(const char* text, unsigned int n) {
    // The new block is filled before the old one goes, so text may point into this string.
    char* block = new_block(n);
    // When memory runs out the string keeps its old text and length, and the caller is not told.
    if (!block) return;
    std::memcpy(block, text, n);
    block[n] = 0;
    std::free(data_);
    data_ = block;
    length_ = n;
}

void xString::append(const char* text, unsigned int n) {
    if (n == 0) return;
    char* block = new_block(length_ + n);
    if (!block) return;
    std::memcpy(block, data_, length_);
    std::memcpy(block + length_, text, n);
    block[length_ + n] = 0;
    // Freed only after both copies, so text may lie in this string, as in s += s.
    std::free(data_);
    data_ = block;
    length_ += n;
}

xString xString::at(int pos, int len) const {
    // The sum is taken in long long, so a large pos and len cannot wrap. With length 5, pos 3 and
    // len 2 pass, while len 3 reaches 6 and gives the empty string.
    if (pos < 0 || len < 0 || (long long)pos + len > length_) return xString();
    return xString(data_ + pos, len);
}

xString& xString::operator+=(const xString& other) {
    append(other.data_, other.length_);
    return *this;
}

xString& xString::operator+=(const char* text) {
    if (text) append(text, unsigned(std::strlen(text)));
    return *this;
}

xString& xString::operator+=(char c) {
    // A 0 byte is ignored, as it would end the text before length_ does.
    if (c) append(&c, 1);
    return *this;
}

void xString::upcase() {
    map_single_bytes(data_, [](unsigned char c) { return std::islower(c) ? std::toupper(c) : c; });
}

void xString::downcase() {
    map_single_bytes(data_, [](unsigned char c) { return std::isupper(c) ? std::tolower(c) : c; });
}

xString operator+(const xString& a, const xString& b) {
    xString s(a);
    s += b;
    return s;
}

xString itoa(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return xString(text);
}

std::ostream& operator<<(std::ostream& out, xString& s) {
    return out << static_cast<const char*>(s);
}

int operator==(const xString& a, const xString& b) {
    return byte_order(a, b) == 0;
}
int operator!=(const xString& a, const xString& b) {
    return byte_order(a, b);
}
int operator<(const xString& a, const xString& b) {
    return byte_order(a, b) < 0;
}
int operator<=(const xString& a, const xString& b) {
    return byte_order(a, b) <= 0;
}
int operator>(const xString& a, const xString& b) {
    return byte_order(a, b) > 0;
}
int operator>=(const xString& a, const xString& b) {
    return byte_order(a, b) >= 0;
}

int compare(const xString& a, const xString& b) {
    return byte_difference(a, b);
}

int compare(const xString& a, const char* b) {
    return b ? byte_difference(a, b) : null_order(a, b);
}

int compare(const char* a, const xString& b) {
    return a ? byte_difference(a, b) : null_order(a, b);
}

// Unlike the overloads above, this one answers just -1, 0 or 1, and both pointers must be
// non-null.
int compare(const char* a, const char* b) {
    return byte_order(a, b);
}

int fcompare(const xString& a, const xString& b) {
    // The stored lengths are used, so the comparison goes on past a 0 byte inside the text.
    return folded_compare(a, a.length(), b, b.length());
}

int fcompare(const xString& a, const char* b) {
    return b ? folded_compare(a, a.length(), b, std::strlen(b)) : null_order(a, b);
}

int fcompare(const char* a, const xString& b) {
    return a ? folded_compare(a, std::strlen(a), b, b.length()) : null_order(a, b);
}

int fcompare(const char* a, const char* b) {
    if (!a || !b) return null_order(a, b);
    return folded_compare(a, std::strlen(a), b, std::strlen(b));
}
