#pragma once
// The categories of the property pages' item strips: the button shapes, the photo-frame
// shapes and the fill materials. Each category names a folder of the gallery; loading fills
// a group combo with the categories' display names and scans their folders into one item
// vector whose items carry their category id as group.

#include <string>
#include <vector>

#include "composer/gallery/gallery_item.h"

class QComboBox;

/// One entry of a group combo: its id (0 "All") and its folder (empty for "All" and for
/// plain colours).
struct CComGalleryCategory {
    int id = 0;
    std::string folder;
    std::string name;
};

/// A category's folder word (empty for "All") and display name.
struct GalleryCategoryText {
    const char* folder;
    const char* name;
};

/// The categories of the logo, button and frame templates and shapes, "All" (id 0) first;
/// each later entry's id is its position.
const std::vector<GalleryCategoryText>& LogoCategoryTexts();
const std::vector<GalleryCategoryText>& ButtonCategoryTexts();
const std::vector<GalleryCategoryText>& FrameCategoryTexts();

/// Which gallery a loader scans: the installed one (templates, composer documents) or the
/// user's own folder "Data" below it (the property pages' shapes, TIFF files).
enum class ComGalleryRoot { kUser, kSystem };

/// The logo templates of "All", "Transform", "Transparent", "Special Effect" and
/// "Material": the folders Xform, Xparent, Effect and Texture below the gallery's "Logo".
void LoadLogoCategories(QComboBox* combo, std::vector<CComGalleryCategory>& categories,
                        std::vector<CComGalleryItem>& items,
                        ComGalleryRoot root = ComGalleryRoot::kSystem);
/// "All", "Circle", "Quadrangle", "Goods", "Nature" and "Shape": the folders Circle,
/// Quadra, Goods, Nature and Shape below the gallery's "Button" folder; the user gallery
/// holds shapes, the installed one templates.
void LoadButtonCategories(QComboBox* combo, std::vector<CComGalleryCategory>& categories,
                          std::vector<CComGalleryItem>& items,
                          ComGalleryRoot root = ComGalleryRoot::kUser);
/// "All", "Flat" and "Solid": the folders Flat and Solid below the gallery's "Frame".
void LoadFrameCategories(QComboBox* combo, std::vector<CComGalleryCategory>& categories,
                         std::vector<CComGalleryItem>& items,
                         ComGalleryRoot root = ComGalleryRoot::kUser);
/// "Plain Color" (1), "Gradation" (2: the gradation files of the gallery's "Grade" folder)
/// and "Texture" (3: the JPEG pictures of its "Texture" folder).
void LoadTextureCategories(QComboBox* combo, std::vector<CComGalleryCategory>& categories,
                           std::vector<CComGalleryItem>& items);

/// Selects the combo entry of the category `id` (names compared without regard to case);
/// nothing when there is none.
void SelectGalleryCategory(QComboBox* combo, const std::vector<CComGalleryCategory>& categories,
                           int id);
/// The id of the category the combo shows; -1 when none.
int GetSelectedCategory(const QComboBox* combo, const std::vector<CComGalleryCategory>& categories);
