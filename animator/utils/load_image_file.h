#pragma once
// Loading any image file the toolkit reads into one library image.

#include <string>

class dImage;

/// A new library image of the file, the caller's (destroyed through the library): a
/// dDirectImage for a true-colour file, a dPseudoImage for a palette file. Null when the
/// file cannot be read or holds neither kind; `shortfall`, when given, then says why a
/// picture the memory left cannot hold was refused (vImageHandle::memory_shortfall).
dImage* LoadImageFile(const char* path, std::string* shortfall = nullptr);
