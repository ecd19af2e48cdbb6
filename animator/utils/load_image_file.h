#pragma once
// Loading any image file the toolkit reads into one library image.

#include <string>

class dImage;

/// A new library image of the file, the caller's (destroyed through the library): a
/// dDirectImage for a true-colour file, a dPseudoImage for a palette file. Null when the
/// file cannot be read or holds neither kind; `cause`, when given, then says why the file
/// could not be read, as a clause for the user (vImageHandle::failure_cause).
/// `data_ended_early`, when given, tells whether the file's picture data ended before the
/// picture did, the reader having filled the rest in (grey for JPEG).
dImage* LoadImageFile(const char* path, std::string* cause = nullptr,
                      bool* data_ended_early = nullptr);
