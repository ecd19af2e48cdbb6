#pragma once
// The string class of the library's interface: an owned, NUL-terminated byte string with
// its length, meant for short texts such as keywords and comments.

#include "core/api/quor_api.h"
#include <iosfwd>

QUOR_API_BEGIN

class xString {
  public:
    xString();
    xString(const char* text);
    /// The first min(strlen(text), n) bytes of text; a negative n counts as 0.
    xString(const char* text, int n);
    xString(const xString& other);
    ~xString();

    xString& operator=(const char* text);
    xString& operator=(const xString& other);

    unsigned int length() const { return length_; }
    operator const char*() const { return data_; }
    operator char*() { return data_; }
    char& operator[](int i) { return data_[i]; }
    char& operator[](unsigned i) { return data_[i]; }
    char operator[](int i) const { return data_[i]; }

    /// The len bytes from pos, or the empty string when they do not lie inside the text.
    xString at(int pos, int len) const;

    xString& operator+=(const xString& other);
    xString& operator+=(const char* text);
    xString& operator+=(char c);

    void upcase();
    void downcase();

  private:
    void assign(const char* text, unsigned int n);
    void append(const char* text, unsigned int n);

    char* data_;
    unsigned int length_;
};

xString operator+(const xString& a, const xString& b);
xString itoa(int value);
std::ostream& operator<<(std::ostream& out, xString& s);

int operator==(const xString& a, const xString& b);
/// 0 when equal; otherwise -1 when a's first differing byte is smaller, else 1.
int operator!=(const xString& a, const xString& b);
int operator<(const xString& a, const xString& b);
int operator<=(const xString& a, const xString& b);
int operator>(const xString& a, const xString& b);
int operator>=(const xString& a, const xString& b);

int compare(const xString& a, const xString& b);
int compare(const xString& a, const char* b);
int compare(const char* a, const xString& b);
int compare(const char* a, const char* b);

int fcompare(const xString& a, const xString& b);
int fcompare(const xString& a, const char* b);
int fcompare(const char* a, const xString& b);
int fcompare(const char* a, const char* b);

QUOR_API_END
