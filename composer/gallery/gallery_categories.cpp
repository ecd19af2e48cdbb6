/*
 * Turns fixed tables of folder words and names into combo entries, category records and scanned
 * gallery items. The public loaders share one helper and differ in root folder, table, first id
 * and file mask. They append to what the caller passes, so a reload needs emptied containers
 * first. Selection travels between combo and categories by display name, not by position.
 */
#include "composer/gallery/gallery_categories.h"

#include <QComboBox>

#include "composer/gallery/gallery_folders.h"

namespace {

// Ids count up from `first_id` in table order: for logos "All" gets 0, Transform 1 and Transparent
// 2. A null combo is allowed and fills only the two vectors.
void load(QComboBox* combo, std::vector<CComGalleryCategory>& categories,
          std::vector<CComGalleryItem>& items, const std::string& root,
          const std::vector<GalleryCategoryText>& texts, int first_id, uint32_t mask) {
    int id = first_id;
    for (const GalleryCategoryText& text : texts) {
        CComGalleryCategory category{id++, text.folder[0] ? root + "/" + text.folder : "",
                                     text.name};
        // The category id becomes the group of the scanned items, which the group filter later
        // compares. An entry without a folder adds no items of its own.
        if (!category.folder.empty()) ScanGalleryFolder(items, category.folder, category.id, mask);
        if (combo) combo->addItem(QString::fromStdString(category.name));
        // This comes last because the move may empty the strings used above.
        categories.push_back(std::move(category));
    }
}

} // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Reordering rows changes the ids.
const std::vector<GalleryCategoryText>& LogoCategoryTexts() {
    static const std::vector<GalleryCategoryText> texts{{"", "All"},
                                                        {"Xform", "Transform"},
                                                        {"Xparent", "Transparent"},
                                                        {"Effect", "Special Effect"},
                                                        {"Texture", "Material"}};
    return texts;
}

const std::vector<GalleryCategoryText>& ButtonCategoryTexts() {
    static const std::vector<GalleryCategoryText> texts{
        {"", "All"},        {"Circle", "Circle"}, {"Quadra", "Quadrangle"},
        {"Goods", "Goods"}, {"Nature", "Nature"}, {"Shape", "Shape"}};
    return texts;
}

const std::vector<GalleryCategoryText>& FrameCategoryTexts() {
    static const std::vector<GalleryCategoryText> texts{
        {"", "All"}, {"Flat", "Flat"}, {"Solid", "Solid"}};
    return texts;
}

namespace {

std::string base_of(ComGalleryRoot root) {
    return root == ComGalleryRoot::kSystem ? GetGalleryFolder() : GetUserGalleryFolder();
}

uint32_t mask_of(ComGalleryRoot root) {
    return root == ComGalleryRoot::kSystem ? kGalleryDocument : kGalleryTIFF;
}

} // namespace

void LoadLogoCategories(QComboBox* combo, std::vector<CComGalleryCategory>& categories,
                        std::vector<CComGalleryItem>& items, ComGalleryRoot root) {
    // Logo templates are documents in either gallery.
    load(combo, categories, items, base_of(root) + "/Logo", LogoCategoryTexts(), 0,
         kGalleryDocument);
}

void LoadButtonCategories(QComboBox* combo, std::vector<CComGalleryCategory>& categories,
                          std::vector<CComGalleryItem>& items, ComGalleryRoot root) {
    load(combo, categories, items, base_of(root) + "/Button", ButtonCategoryTexts(), 0,
         mask_of(root));
}

void LoadFrameCategories(QComboBox* combo, std::vector<CComGalleryCategory>& categories,
                         std::vector<CComGalleryItem>& items, ComGalleryRoot root) {
    load(combo, categories, items, base_of(root) + "/Frame", FrameCategoryTexts(), 0,
         mask_of(root));
}

// Each material has its own one-row table because each needs another mask. The 0 mask of Plain
// Color would accept every file, but its empty folder word prevents a scan.
void LoadTextureCategories(QComboBox* combo, std::vector<CComGalleryCategory>& categories,
                           std::vector<CComGalleryItem>& items) {
    const std::string gallery = GetGalleryFolder();
    load(combo, categories, items, gallery, {{"", "Plain Color"}}, 1, 0);
    load(combo, categories, items, gallery, {{"Grade", "Gradation"}}, 2, kGalleryDocument);
    load(combo, categories, items, gallery, {{"Texture", "Texture"}}, 3, kGalleryJPEG);
}

// The search ends at the first category with this id, even if the combo lacks its name; the
// selection then stays as it was.
void SelectGalleryCategory(QComboBox* combo, const std::vector<CComGalleryCategory>& categories,
                           int id) {
    if (!combo) return;
    for (const CComGalleryCategory& category : categories) {
        if (category.id != id) continue;
        const int index =
            combo->findText(QString::fromStdString(category.name), Qt::MatchFixedString);
        if (index >= 0) combo->setCurrentIndex(index);
        return;
    }
}

// A shown text that matches no category also gives -1; with equal names the first category wins.
int GetSelectedCategory(const QComboBox* combo,
                        const std::vector<CComGalleryCategory>& categories) {
    if (!combo || combo->currentIndex() < 0) return -1;
    const QString shown = combo->currentText();
    for (const CComGalleryCategory& category : categories)
        if (shown.compare(QString::fromStdString(category.name), Qt::CaseInsensitive) == 0)
            return category.id;
    return -1;
}
