#pragma once
// The gallery's folders below the installation's top folder.

#include <string>

/// The folder "Gallery" below the top folder.
std::string GetGalleryFolder();
/// The user gallery: the folder "Data" below the gallery folder.
std::string GetUserGalleryFolder();
