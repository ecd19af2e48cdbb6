#pragma once
// The text of marks and tags: one "<key> <value>" a line, read off the front.

#include <string>

/// Takes "<key> <value>" off the front of `text` into `value`; false (and `text` as it was)
/// when the next line is another one.
bool dTakeKeyedLine(std::string* text, const char* key, std::string* value);
