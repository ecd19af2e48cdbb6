#pragma once
// File names and paths as the animator shows and proposes them. Paths use "/" between
// folders.

#include <cstddef>
#include <string>

#include "platform/files/path_folder.h"

/// The file name with its extension ("a.gif" of "/x/a.gif").
std::string GetPathFileName(const std::string& path);
/// The file name without its extension ("a" of "/x/a.gif"): the part before the name's
/// last ".".
std::string GetPathFileTitle(const std::string& path);

/// Splits a file name around its last run of decimal digits: returns the run's value
/// (saturating below the largest int, so that the next number still fits), with the text
/// before the run in prefix, the text after it in suffix and the run's length in digits.
/// A name without digits gives 0, an empty prefix, the whole name as suffix and 0 digits;
/// an empty name gives -1 and leaves the outputs alone.
int SplitNumberedName(const std::string& name, std::string& prefix, std::string& suffix,
                      int& digits);

/// Shortens a path in place to at most max_length bytes, as recent-file lists do: a path
/// that fits stays; one whose file name alone does not fit becomes that name when
/// keep_name is set and empty otherwise; else the leading folders after the volume (the
/// root and first folder) give way to "/..." until the rest fits, and when even volume +
/// "/.../" + name is too long the path becomes the bare name.
void AbbreviatePath(std::string& path, std::size_t max_length, bool keep_name);
