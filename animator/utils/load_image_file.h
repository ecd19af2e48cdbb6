#pragma once
// Loading any image file the toolkit reads into one library image.

class dImage;

/// A new library image of the file, the caller's (destroyed through the library): a
/// dDirectImage for a true-colour file, a dPseudoImage for a palette file. Null when the
/// file cannot be read or holds neither kind.
dImage* LoadImageFile(const char* path);
