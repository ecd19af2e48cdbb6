/*
 * Checks the installed data by loading it with the gallery's own loaders and reports one line per
 * piece: what it is, where it was looked for, what was found and whether that is enough.
 * `CheckComposerData` collects the pieces in display order.
 */
#include "composer/shell/installed_data_check.h"

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "composer/gallery/effect_sample.h"
#include "composer/gallery/gallery_categories.h"
#include "composer/gallery/gallery_folders.h"
#include "composer/res/command_ids.h"
#include "core/model/image_ptr.h"

namespace {

using Loader =
    std::function<void(std::vector<CComGalleryCategory>&, std::vector<CComGalleryItem>&)>;

/// A gallery page's templates, loaded as the page loads them.
platform::InstalledPiece page_piece(const std::string& page, const std::string& folder,
                                    const Loader& load) {
    // `folder` goes into the report only; the loader gets no path from here and finds the
    // templates itself. A change of place must therefore be made in both.
    std::vector<CComGalleryCategory> categories;
    std::vector<CComGalleryItem> items;
    load(categories, items);
    const std::string what = "Template Gallery, " + page + " page";
    // Categories without a single template count as missing, since only items are tested.
    if (items.empty()) return {what, folder, "no templates", false};
    return {what, folder, std::to_string(items.size()) + " templates", true};
}

// The picture is really loaded, so a file that exists but gives no image is reported as missing
// too.
platform::InstalledPiece effect_sample_piece() {
    const std::string file = GetGalleryFolder() + "/effect.bmp";
    const dDirectImagePtr sample(LoadEffectSampleImage());
    if (!sample) return {"Effect Palette thumbnails", file, "no sample picture to draw on", false};
    return {"Effect Palette thumbnails", file,
            "drawn on a " + std::to_string(sample->width()) + " x " +
                std::to_string(sample->height()) + " sample picture",
            true};
}

} // namespace

std::vector<platform::InstalledPiece> CheckComposerData() {
    std::vector<platform::InstalledPiece> pieces;
    const std::string gallery = GetGalleryFolder();
    std::error_code error;
    // Without the gallery folder one failed piece stands for the four pages and the thumbnails,
    // instead of five failures with the same cause.
    if (std::filesystem::is_directory(gallery, error)) {
        pieces.push_back(page_piece("Logo", gallery + "/Logo", [](auto& categories, auto& items) {
            LoadLogoCategories(nullptr, categories, items);
        }));
        pieces.push_back(
            page_piece("Button", gallery + "/Button", [](auto& categories, auto& items) {
                LoadButtonCategories(nullptr, categories, items, ComGalleryRoot::kSystem);
            }));
        pieces.push_back(page_piece("Frame", gallery + "/Frame", [](auto& categories, auto& items) {
            LoadFrameCategories(nullptr, categories, items, ComGalleryRoot::kSystem);
        }));
        pieces.push_back(page_piece("Background", gallery, [](auto& categories, auto& items) {
            LoadTextureCategories(nullptr, categories, items);
        }));
        pieces.push_back(effect_sample_piece());
    } else {
        pieces.push_back({"Template Gallery and Effect Palette", gallery, "no such folder", false});
    }
    // Checked in both cases, as the manual does not depend on the gallery folder.
    pieces.push_back(
        platform::CheckHelpPage("Help (F1 in the main window)", kHelpContextMainFrame));
    return pieces;
}
