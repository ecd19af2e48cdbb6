/*
 * Builds the gallery paths by appending fixed names to the top folder.
 */
#include "composer/gallery/gallery_folders.h"

#include "platform/settings/settings_store.h"

std::string GetGalleryFolder() {
    return GetTopFolder() + "/Gallery";
}

std::string GetUserGalleryFolder() {
    return GetGalleryFolder() + "/Data";
}
