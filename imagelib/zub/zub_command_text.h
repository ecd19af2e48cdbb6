#pragma once
// Command texts for the effects library: the wrappers' format texts filled with their
// numbers.

#include <initializer_list>

/// Room for one command text with its NUL.
constexpr int dZUBCommandCapacity = 1024;

/// A number for a command text: an int fills a %d, a float a %f.
struct dZUBNumber {
    dZUBNumber(int value) : is_float(false), i(value) {}
    dZUBNumber(double value) : is_float(true), f(value) {}

    bool is_float;
    int i = 0;
    double f = 0;
};

/// Writes format into text with each %d and %f replaced by the next number: ints in
/// decimal, floats in fixed notation with six decimals, as C's "%d" and "%f" print them
/// but with a '.' whatever the locale, since the library reads the text back in one
/// notation. When a placeholder and its number disagree, numbers run short or are left
/// over, or the text does not fit, text is left empty and false returned.
bool dZUBFormatCommand(char (&text)[dZUBCommandCapacity], const char* format,
                       std::initializer_list<dZUBNumber> numbers);
