#pragma once
// The text of marks and tags: one "<key> <value>" a line, read off the front.

#include <string>

#include "core/safe_save/content_digest.h"

/// Takes "<key> <value>" off the front of `text` into `value`; false (and `text` as it was)
/// when the next line is another one.
bool dTakeKeyedLine(std::string* text, const char* key, std::string* value);

/// A digest's line, "<key> <size> <16 hexadecimal digits>", and back from the front of `text`
/// (false when it holds no such line).
std::string dDigestLine(const char* key, const dContentDigest& digest);
bool dTakeDigestLine(std::string* text, const char* key, dContentDigest* digest);
