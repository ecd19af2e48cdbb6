#include "composer/gallery/gallery_folders.h"

#include "composer/settings/settings_store.h"

std::string GetGalleryFolder() {
    return GetTopFolder() + "/Gallery";
}

std::string GetUserGalleryFolder() {
    return GetGalleryFolder() + "/Data";
}
